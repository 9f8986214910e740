#pragma once
// Text of any script typed or pasted as a user does. QTest::keyClicks sends only Latin-1 keys;
// a keyboard of another layout sends key events that carry their character as text.
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QTest>

namespace TestSupport {

// One key event per character into the box, focused first (a combo box passes them on to its
// line edit), as a keyboard of that script types them.
inline void typeText(QWidget *box, const QString &text)
{
    box->setFocus();
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Replaces the box's text with `text` through the clipboard and the paste key.
inline void pasteText(QWidget *box, const QString &text)
{
    box->setFocus();
    QTest::keySequence(box, QKeySequence::SelectAll);
    QApplication::clipboard()->setText(text);
    QTest::keySequence(box, QKeySequence::Paste);
}

} // namespace TestSupport
