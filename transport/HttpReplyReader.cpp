/*
 * Judges a reply from the header lines and body byte counts a client feeds it. The state starts as
 * Reading and moves once, to Whole or to a failure. After that, headerLine() and bodyBytes()
 * change nothing. atClose() judges an ending without changing the state, and problem() words any
 * failing end for a message that starts with the server's name.
 */
#include "transport/HttpReplyReader.h"

#include "transport/HttpReply.h"

using namespace Qt::StringLiterals;

HttpReplyReader::State HttpReplyReader::fail(State why)
{
    m_state = why;
    return m_state;
}

// Header size is counted from each line's length as given, line end included. Past kMaxHeaderBytes
// the reply fails as TooLarge, and m_headerTooLarge lets problem() name the header.
HttpReplyReader::State HttpReplyReader::headerLine(const QString &line)
{
    if (m_state != State::Reading || m_headerEnded)
        return m_state;
    const bool first = m_headerBytes == 0;
    m_headerBytes += line.size();
    if (m_headerBytes > kMaxHeaderBytes) {
        m_headerTooLarge = true;
        return fail(State::TooLarge);
    }
    if (first) {
        if (!HttpReply::isStatusLine(line))
            return fail(State::NoStatusLine);
        m_status = HttpReply::statusCode(line);
        return m_state;
    }
    if (HttpReply::endsHeader(line)) {
        m_headerEnded = true;
        // True only for an announced length of 0. Without Content-Length the header end leaves
        // Reading, and the body runs to the close.
        if (m_length == 0)
            m_state = State::Whole;
        return m_state;
    }
    readField(line);
    return m_state;
}

bool HttpReplyReader::isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The first Location names where a redirect goes. A length that cannot be read, or two that
// differ, leave no way to tell where the body ends.
void HttpReplyReader::readField(const QString &line)
{
    const std::optional<std::pair<QString, QString>> field = HttpReply::field(line);
    if (!field)
        return;
    const auto &[name, text] = *field;
    if (name.compare("Location"_L1, Qt::CaseInsensitive) == 0) {
        if (!m_location)
            m_location = text;
        return;
    }
    if (name.compare("Content-Length"_L1, Qt::CaseInsensitive) != 0)
        return;
    const std::optional<qint64> length = HttpReply::lengthValue(text);
    // A repeated, equal length is accepted. Differing ones keep both for the message, for example
    // "10 and 12".
    if (!length || (m_length && *m_length != *length)) {
        m_badLength = m_length ? QString::number(*m_length) + u" and "_s + text : text;
        fail(State::BadLength);
        return;
    }
    m_length = length;
    if (*length > m_maxBody)
        fail(State::TooLarge);
}

// Returns 0 before the header end or after the reply ended. Example: length 100, 90 counted, count
// 20 gives taken 10 and Whole. Without a length every byte is taken and checked only against the
// body cap.
qint64 HttpReplyReader::bodyBytes(qint64 count)
{
    if (m_state != State::Reading || !m_headerEnded)
        return 0;
    const qint64 taken = m_length ? qMin(count, *m_length - m_body) : count;
    if (taken > m_maxBody - m_body) {
        fail(State::TooLarge);
        return 0;
    }
    m_body += taken;
    if (m_length && m_body == *m_length)
        m_state = State::Whole;
    return taken;
}

// Checked in order: an earlier end stands, then no bytes, then a cut header. Without
// Content-Length only an orderly close ends the body well.
HttpReplyReader::State HttpReplyReader::atClose(bool orderly) const
{
    if (m_state != State::Reading)
        return m_state;
    if (m_headerBytes == 0)
        return State::NoReply;
    if (!m_headerEnded)
        return State::HeaderCut;
    return orderly && !m_length ? State::EndedByClose : State::BodyCut;
}

// Whole and unfinished states have no problem and give an empty text.
QString HttpReplyReader::problem(State end) const
{
    switch (end) {
    case State::NoReply: return u"closed the connection without a reply"_s;
    case State::NoStatusLine: return u"sent no HTTP status line"_s;
    case State::HeaderCut: return u"closed the connection inside the reply header"_s;
    case State::BodyCut:
        if (m_length)
            return u"stopped sending after %1 of %2 bytes"_s.arg(m_body).arg(*m_length);
        return u"broke off the reply after %1 bytes"_s.arg(m_body);
    case State::TooLarge:
        if (m_headerTooLarge)
            return u"sent a reply header of more than %1 bytes"_s.arg(kMaxHeaderBytes);
        return u"sent a body of more than %1 bytes"_s.arg(m_maxBody);
    case State::BadLength: return u"sent an unreadable Content-Length: "_s + m_badLength;
    case State::Reading:
    case State::Whole:
    case State::EndedByClose: break;
    }
    return QString();
}
