/*
 * Stands in for the platform's dialogs in tests. install routes each request to answer, which logs
 * it and can first run pending events. It then returns the first queued answer when that answer's
 * kind fits; otherwise it gives the default button for a message box when acceptAll is on, and
 * otherwise fails the test. Only the head of the queue is ever tried, so a mismatched head stays
 * queued and blocks the answers behind it.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

namespace TestSupport {
namespace {

// Names a kind only for the failure text.
const char *kindName(Platform::DialogKind kind)
{
    switch (kind) {
    case Platform::DialogKind::Message: return "message box";
    case Platform::DialogKind::Input: return "input box";
    case Platform::DialogKind::OpenFile: return "open dialog";
    case Platform::DialogKind::SaveFile: return "save dialog";
    case Platform::DialogKind::Folder: return "folder dialog";
    }
    return "dialog";
}

} // namespace

void ScriptedDialogs::install()
{
    // The hook captures this, so uninstall must run before the object goes away.
    Platform::setDialogHook([this](const Platform::DialogRequest &request) { return answer(request); });
}

void ScriptedDialogs::uninstall()
{
    Platform::setDialogHook(nullptr);
}

void ScriptedDialogs::answerMessage(int button)
{
    Platform::DialogAnswer a;
    a.button = button;
    m_answers.append({Platform::DialogKind::Message, a});
}

void ScriptedDialogs::answerInput(const QString &text)
{
    Platform::DialogAnswer a;
    a.text = text;
    m_answers.append({Platform::DialogKind::Input, a});
}

void ScriptedDialogs::answerFile(const QString &path, int filterIndex)
{
    Platform::DialogAnswer a;
    a.text = path;
    a.filterIndex = filterIndex;
    // Either kind of file dialog takes it.
    m_answers.append({Platform::DialogKind::OpenFile, a});
}

void ScriptedDialogs::answerFolder(const QString &path)
{
    Platform::DialogAnswer a;
    a.text = path;
    m_answers.append({Platform::DialogKind::Folder, a});
}

QStringList ScriptedDialogs::prompts() const
{
    QStringList list;
    for (const ShownDialog &d : m_shown)
        list.append(d.prompt);
    return list;
}

bool ScriptedDialogs::wasShown(const QString &promptPart) const
{
    for (const ShownDialog &d : m_shown) {
        if (d.prompt.contains(promptPart))
            return true;
    }
    return false;
}

std::optional<Platform::DialogAnswer> ScriptedDialogs::answer(const Platform::DialogRequest &request)
{
    // The log is written before any answer is picked, so a dialog that fails the test still
    // appears in shown().
    m_shown.append({request.kind, request.prompt, request.title, request.style, request.defaultText});
    if (m_runEvents) {
        // The zero timer quits the loop once the events already queued have run.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, &QEventLoop::quit);
        loop.exec();
    }
    const bool fileKind = request.kind == Platform::DialogKind::OpenFile
                          || request.kind == Platform::DialogKind::SaveFile;
    if (!m_answers.isEmpty()) {
        const Queued next = m_answers.first();
        // A file answer is always queued as OpenFile, so it also fits a save dialog; other kinds
        // must match exactly.
        const bool matches = next.kind == request.kind
                             || (fileKind && next.kind == Platform::DialogKind::OpenFile);
        if (matches) {
            m_answers.removeFirst();
            return next.answer;
        }
    }
    // acceptAll applies to message boxes only, and only when the queue head does not fit.
    if (request.kind == Platform::DialogKind::Message && m_acceptAll) {
        Platform::DialogAnswer a;
        a.button = Platform::defaultAnswer(request.style);
        return a;
    }
    ADD_FAILURE() << "unexpected " << kindName(request.kind) << ": \"" << request.prompt.toStdString()
                  << "\" titled \"" << request.title.toStdString() << "\"";
    // No answer means the dialog was cancelled.
    return std::nullopt;
}

} // namespace TestSupport
