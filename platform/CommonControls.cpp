/*
 * Helpers over Qt item views. Header clicks sort by the order Qt has already turned on the
 * indicator, and rows in different sort groups compare by group ahead of the column. Keys and tags
 * sit in column 0 under custom roles and are found by a depth-first walk. Numbered status panels,
 * a scope guard that pauses redrawing, and a walk that brings enclosing tab pages forward complete
 * the set.
 */
#include "platform/CommonControls.h"

#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>

#include <algorithm>

namespace Platform {

Qt::SortOrder nextClickSortOrder(QTreeView *list)
{
    // Before any handler runs, the click has turned the indicator: to the reverse on the column it
    // was on, else to ascending on the clicked column.
    return list->header()->sortIndicatorOrder();
}

void sortOnHeaderClick(QTreeView *list)
{
    QHeaderView *header = list->header();
    header->setSectionsClickable(true);
    // The list is the context object, so the connection ends when the list is destroyed.
    QObject::connect(header, &QHeaderView::sectionClicked, list, [list](int column) {
        list->header()->setSortIndicatorShown(true);
        list->sortByColumn(column, nextClickSortOrder(list));
    });
}

std::optional<bool> sortsBeforeByGroup(const QTreeWidgetItem &row, const QTreeWidgetItem &other)
{
    // A row with no group set reads as 0, so rows without a group share one group.
    const int mine = row.data(0, SortGroupRole).toInt();
    const int theirs = other.data(0, SortGroupRole).toInt();
    if (mine == theirs)
        return std::nullopt;
    const QTreeWidget *list = row.treeWidget();
    const bool descending = list && list->header()->sortIndicatorOrder() == Qt::DescendingOrder;
    // For groups 0 and 1, an ascending sort gets true for the group-0 row. A descending sort gets
    // false, which Qt's reversed question turns into that row still coming first. A row outside a
    // tree widget compares as ascending.
    return descending ? mine > theirs : mine < theirs;
}

QString itemKey(const QTreeWidgetItem *item)
{
    return item ? item->data(0, KeyRole).toString() : QString();
}

void setItemKey(QTreeWidgetItem *item, const QString &key)
{
    if (item)
        item->setData(0, KeyRole, key);
}

QString itemTag(const QTreeWidgetItem *item)
{
    return item ? item->data(0, TagRole).toString() : QString();
}

void setItemTag(QTreeWidgetItem *item, const QString &tag)
{
    if (item)
        item->setData(0, TagRole, tag);
}

QList<QTreeWidgetItem *> allItems(const QTreeWidget *tree)
{
    QList<QTreeWidgetItem *> items;
    QList<QTreeWidgetItem *> pending;
    // Children are pushed in reverse so takeLast pops them in tree order, which gives a pre-order
    // walk without recursion.
    for (int i = tree->topLevelItemCount() - 1; i >= 0; --i)
        pending.append(tree->topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem *item = pending.takeLast();
        items.append(item);
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.append(item->child(i));
    }
    return items;
}

void expandChildren(QTreeWidget *tree, QTreeWidgetItem *parent, int first, int last)
{
    // With a null parent the list stays empty, the index below stays the root, and first..last are
    // top-level rows.
    QList<int> rows;   // from the parent up to its top-level item
    for (QTreeWidgetItem *item = parent; item; item = item->parent())
        rows.append(item->parent() ? item->parent()->indexOfChild(item) : tree->indexOfTopLevelItem(item));
    const QAbstractItemModel *model = tree->model();
    QModelIndex parentIndex;
    // Rows were collected from the inside out, so they are read in reverse to descend from the
    // top.
    for (auto row = rows.crbegin(); row != rows.crend(); ++row)
        parentIndex = model->index(*row, 0, parentIndex);
    for (int row = first; row <= last; ++row)
        tree->setExpanded(model->index(row, 0, parentIndex), true);
}

QTreeWidgetItem *findItemByKey(const QTreeWidget *tree, const QString &key)
{
    for (QTreeWidgetItem *item : allItems(tree)) {
        // This scans the whole tree on every call and returns the first match in pre-order.
        if (itemKey(item).compare(key, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

bool NodeKeySet::insert(const QString &key)
{
    // The key compares character by character ignoring case; a key beyond ASCII is folded whole
    // first, so letters written as surrogate pairs fold too.
    const bool ascii = std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80; });
    const qsizetype before = m_keys.size();
    m_keys.insert(CaseInsensitiveKey{ascii ? key : key.toCaseFolded()});
    // QSet leaves an equal key in place, so the size grows only for a new one.
    return m_keys.size() > before;
}

StatusBar::StatusBar(int panels, QWidget *parent) : QStatusBar(parent)
{
    for (int i = 0; i < panels; ++i) {
        auto *label = new QLabel(this);
        // Only the first panel stretches into spare width; the others keep their content size.
        addWidget(label, i == 0 ? 1 : 0);
        m_panels.append(label);
    }
}

QString StatusBar::panelText(int panel) const
{
    // Panels are numbered from 1, and any other number returns empty text, as setPanelText ignores
    // it.
    if (panel < 1 || panel > m_panels.size())
        return QString();
    return m_panels[panel - 1]->text();
}

void StatusBar::setPanelText(int panel, const QString &text)
{
    if (panel >= 1 && panel <= m_panels.size())
        m_panels[panel - 1]->setText(text);
}

RedrawSuspender::RedrawSuspender(QWidget *widget)
    : m_widget(widget), m_wasEnabled(widget && widget->updatesEnabled())
{
    if (m_widget)
        m_widget->setUpdatesEnabled(false);
}

RedrawSuspender::~RedrawSuspender()
{
    if (m_widget)
        m_widget->setUpdatesEnabled(m_wasEnabled);
}

void showAndFocus(QWidget *control)
{
    for (QWidget *page = control; page && page->parentWidget(); page = page->parentWidget()) {
        // A tab widget's pages lie in its stacked widget.
        if (auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget()); tabs && tabs->indexOf(page) >= 0)
            tabs->setCurrentWidget(page);
    }
    control->setFocus();
}

} // namespace Platform
