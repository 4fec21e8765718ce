/*
 * Sends a request over a TCP socket of its own and parses the answer with a state machine. The
 * constructor builds the request bytes and queues start(); once connected, the bytes go out and
 * every later arrival of data leads to pump(). There m_state picks the parser for the next bytes
 * in m_input, and body bytes move on to m_body, where the owner reads them. A read schedules the
 * next pump(), so the owner's pace governs how fast the socket is emptied. Endings pass through
 * end(), which closes the connection before it emits; signals emitted midway may end the reply, so
 * running() is checked again after them.
 */
#include "HttpTransport.h"

#include <QTcpSocket>

namespace {
// What is taken from the socket at a time, and the most the socket itself keeps unread.
const qint64 InputChunk = 64 * 1024;
// A chunk's size line, or the line that ends its data: a few bytes in any sound answer.
const qint64 ChunkLineBound = 1024;

// The codes Qt gives an answer whose status is 400 or above.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    // The named codes come first, the rest fall to their class: 502 gives UnknownServerError, 422
    // gives UnknownContentError. The test for status > 500 is enough because 500 has its own case.
    switch (status) {
    case 400: return QNetworkReply::ProtocolInvalidOperationError;
    case 401: return QNetworkReply::AuthenticationRequiredError;
    case 403: return QNetworkReply::ContentAccessDenied;
    case 404: return QNetworkReply::ContentNotFoundError;
    case 405: return QNetworkReply::ContentOperationNotPermittedError;
    case 407: return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409: return QNetworkReply::ContentConflictError;
    case 410: return QNetworkReply::ContentGoneError;
    case 418: return QNetworkReply::ProtocolInvalidOperationError;
    case 500: return QNetworkReply::InternalServerError;
    case 501: return QNetworkReply::OperationNotImplementedError;
    case 503: return QNetworkReply::ServiceUnavailableError;
    default: return status > 500 ? QNetworkReply::UnknownServerError : QNetworkReply::UnknownContentError;
    }
}

// A header value as it may go on the wire: a line break in it would start a header of its own.
QByteArray oneLine(QByteArray value)
{
    value.replace('\r', ' ').replace('\n', ' ');
    return value;
}
} // namespace

HttpTransport::HttpTransport(QObject *parent) : QNetworkAccessManager(parent) {}

QNetworkReply *HttpTransport::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    // The body is copied here, so the reply does not need outgoingData once this call returns.
    const QByteArray body = outgoingData ? outgoingData->readAll() : QByteArray();
    return new HttpTransportReply(op, request, body, this);
}

// Builds the whole request up front, request line, headers and body in one array, so that
// sendRequest() has a single write to do. Nothing touches the network yet.
HttpTransportReply::HttpTransportReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
                                       const QByteArray &body, QObject *parent)
    : QNetworkReply(parent)
{
    setRequest(request);
    setUrl(request.url());
    setOperation(op);
    // Unbuffered, because m_body is already the buffer: a second one inside QIODevice would hold
    // bytes that m_bufferBound does not count.
    QNetworkReply::open(QIODevice::ReadOnly | QIODevice::Unbuffered);

    const QUrl url = request.url();
    QByteArray target = url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment);
    if (target.isEmpty())
        target = "/";
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // Only an IPv6 address holds a colon here. It needs brackets, or its last group would read as
    // a port.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1 && url.port() != 80)
        host += ':' + QByteArray::number(url.port());
    const bool post = op == QNetworkAccessManager::PostOperation;
    m_requestBytes = (post ? "POST " : "GET ") + target + " HTTP/1.1\r\nHost: " + oneLine(host) + "\r\n";
    // A Content-Length set by the caller is sent as it stands, and the body's own size is added
    // only when there is none, so the field never goes out twice. Host is skipped for the same
    // reason: it was written above.
    bool lengthGiven = false;
    for (const QByteArray &name : request.rawHeaderList()) {
        if (name.compare("Host", Qt::CaseInsensitive) == 0)
            continue;
        lengthGiven = lengthGiven || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
        m_requestBytes += oneLine(name) + ": " + oneLine(request.rawHeader(name)) + "\r\n";
    }
    if (post && !lengthGiven)
        m_requestBytes += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    m_requestBytes += "\r\n";
    if (post)
        m_requestBytes += body;

    // Started from the event loop, so that whoever made the reply has connected to it before it can end.
    QMetaObject::invokeMethod(this, &HttpTransportReply::start, Qt::QueuedConnection);
}

HttpTransportReply::~HttpTransportReply() { closeConnection(); }

void HttpTransportReply::start()
{
    // The reply may have been aborted between its construction and this queued call; it has then
    // already finished and must not open a connection.
    if (!running())
        return;
    const QUrl u = url();
    if (u.scheme() != QLatin1String("http")) {
        fail(ProtocolUnknownError, QStringLiteral("Protocol \"%1\" is unknown").arg(u.scheme()));
        return;
    }
    if (operation() != QNetworkAccessManager::GetOperation && operation() != QNetworkAccessManager::PostOperation) {
        fail(ProtocolInvalidOperationError, QStringLiteral("Operation not supported"));
        return;
    }
    if (u.host().isEmpty()) {
        fail(HostNotFoundError, QStringLiteral("Host  not found"));
        return;
    }
    m_socket = new QTcpSocket(this);
    // The socket reads no further ahead than this: what the owner has not taken stays in the peer's buffers.
    m_socket->setReadBufferSize(InputChunk);
    connect(m_socket, &QTcpSocket::connected, this, &HttpTransportReply::sendRequest);
    connect(m_socket, &QTcpSocket::readyRead, this, &HttpTransportReply::pump);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &HttpTransportReply::socketError);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        m_peerClosed = true;
        pump();
    });
    m_socket->connectToHost(u.host(), quint16(u.port(80)));
}

void HttpTransportReply::sendRequest()
{
    if (!running() || !m_socket)
        return;
    // Set before the write, so that the first bytes of the answer find the parser at the status
    // line.
    m_state = State::Header;
    m_socket->write(m_requestBytes);
    m_requestBytes.clear();
}

// Turns socket errors into reply errors. A close by the peer is not judged here: pump() first
// parses what is still unread, and endOfInput() then decides whether the answer was whole.
void HttpTransportReply::socketError()
{
    if (!running() || !m_socket)
        return;
    switch (m_socket->error()) {
    case QAbstractSocket::RemoteHostClosedError:
        // The end of the answer, or of a connection that never gave one: what was read decides.
        m_peerClosed = true;
        pump();
        return;
    case QAbstractSocket::ConnectionRefusedError:
        fail(ConnectionRefusedError, QStringLiteral("Connection refused"));
        return;
    case QAbstractSocket::HostNotFoundError:
        fail(HostNotFoundError, QStringLiteral("Host %1 not found").arg(url().host()));
        return;
    case QAbstractSocket::SocketTimeoutError:
        fail(TimeoutError, QStringLiteral("Socket operation timed out"));
        return;
    default:
        fail(UnknownNetworkError, m_socket->errorString());
        return;
    }
}

// Counts the body bytes ready for the owner. Bytes still in m_input are left out, since they may
// be header or chunk framing.
qint64 HttpTransportReply::bytesAvailable() const
{
    return m_body.size() - m_bodyPos + QNetworkReply::bytesAvailable();
}

void HttpTransportReply::setReadBufferSize(qint64 size)
{
    QNetworkReply::setReadBufferSize(size);
    // 0 is "no bound" to Qt; here the socket's own chunk bounds the body then.
    m_bufferBound = size > 0 ? size : InputChunk;
}

// Hands out body bytes, also after the reply has finished, since end() leaves m_body alone. With
// nothing to give, 0 means more may come and -1 means the answer is over.
qint64 HttpTransportReply::readData(char *data, qint64 maxSize)
{
    const qint64 n = std::min(maxSize, qint64(m_body.size()) - m_bodyPos);
    if (n <= 0)
        return isFinished() ? -1 : 0;
    memcpy(data, m_body.constData() + m_bodyPos, size_t(n));
    m_bodyPos += n;
    if (m_bodyPos == m_body.size()) {
        m_body.clear();
        m_bodyPos = 0;
    } else if (m_bodyPos >= InputChunk && m_bodyPos * 2 > m_body.size()) {
        // The read part is cut off only when it is at least 64 KiB and more than half of the
        // array, so that small reads do not each move the rest. With 120 KiB held, reading up to
        // 64 KiB triggers it and 56 KiB are moved.
        m_body.remove(0, m_bodyPos);
        m_bodyPos = 0;
    }
    scheduleRead();
    return n;
}

// Resumes a pump() that stopped at a full buffer; the socket may not signal again for bytes it
// already holds. The call is queued so that parsing never runs inside the owner's read, and the
// flag folds many small reads into one pump().
void HttpTransportReply::scheduleRead()
{
    if (m_readScheduled || !running())
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(this, [this] {
        m_readScheduled = false;
        pump();
    }, Qt::QueuedConnection);
}

// Collects a line across as many inputs as it takes: a part without its line feed waits in m_line
// and the next call appends to it. Both bounds count the line end too, so a chunk line may hold
// 1022 characters before its CR LF. With countsToHeader, lineBound is not used: the running total
// m_headerBytes decides, and it is never reset, so that interim answers and trailers add to it.
bool HttpTransportReply::takeLine(QByteArray *line, qint64 lineBound, bool countsToHeader)
{
    const qint64 end = m_input.indexOf('\n', m_inputPos);
    const qint64 stop = end < 0 ? m_input.size() : end + 1;
    const qint64 n = stop - m_inputPos;
    if (countsToHeader) {
        m_headerBytes += n;
        if (m_headerBytes > HttpTransport::HeaderBound) {
            // Not a further byte: the connection goes before anyone hears of it.
            closeConnection();
            emit headerPastBound(HttpTransport::HeaderBound);
            // Has no effect when a listener has already aborted the reply, because fail() ignores
            // a finished one.
            fail(ProtocolFailure, QStringLiteral("The answer's header is too long"));
            return false;
        }
    } else if (m_line.size() + n > lineBound) {
        fail(ProtocolFailure, QStringLiteral("Invalid chunk in the answer"));
        return false;
    }
    m_line.append(m_input.constData() + m_inputPos, n);
    m_inputPos = stop;
    if (end < 0)
        return false;
    // A bare line feed ends a line just as CR LF does.
    m_line.chop(1);
    if (m_line.endsWith('\r'))
        m_line.chop(1);
    *line = m_line;
    m_line.clear();
    return true;
}

// Takes one header line. A status of 0 means that the status line is still to come, which is also
// how an interim answer makes room for the next one.
bool HttpTransportReply::headerLine(const QByteArray &line)
{
    if (m_status == 0) {
        // Blank lines before the status line are passed over, as HTTP allows.
        if (line.isEmpty())
            return true;
        const QList<QByteArray> parts = line.split(' ');
        bool ok = false;
        const int status = parts.size() >= 2 && parts.at(0).startsWith("HTTP/") && parts.at(1).size() == 3
                               ? parts.at(1).toInt(&ok)
                               : 0;
        if (!ok || status < 100) {
            fail(ProtocolFailure, QStringLiteral("Invalid status line in the answer"));
            return false;
        }
        m_status = status;
        // The offset skips the protocol word, one space and three digits: in "HTTP/1.1 404 Not
        // Found" that is 8 + 1 + 3 = 12, which leaves "Not Found".
        m_reason = line.mid(parts.at(0).size() + 1 + 3).trimmed();
        m_headers.clear();
        m_headerIndex.clear();
        return true;
    }
    if (line.isEmpty()) {
        // An interim answer (100 Continue and the like) is followed by the real one; its bytes still count.
        if (m_status < 200 && m_status != 101) {
            m_status = 0;
            return true;
        }
        headerComplete();
        return running();
    }
    if ((line.startsWith(' ') || line.startsWith('\t')) && !m_headers.isEmpty()) {
        m_headers.last().second += ' ' + line.trimmed();
        return true;
    }
    const qsizetype colon = line.indexOf(':');
    // A line without a colon, or with nothing before it, is dropped, and the answer goes on.
    if (colon <= 0)
        return true;
    const QByteArray name = line.left(colon).trimmed();
    const QByteArray value = line.mid(colon + 1).trimmed();
    const QByteArray key = name.toLower();
    const auto known = m_headerIndex.constFind(key);
    if (known != m_headerIndex.constEnd()) {
        // Repeated fields are joined, as Qt joins them.
        m_headers[*known].second += ", " + value;
        return true;
    }
    m_headerIndex.insert(key, m_headers.size());
    m_headers.append({name, value});
    return true;
}

// Publishes status and headers, then settles how the end of the body will be known. The order of
// the tests matters: a status without a body wins over any length it announces, and chunked coding
// wins over Content-Length.
void HttpTransportReply::headerComplete()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_status);
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, QString::fromLatin1(m_reason));
    for (const auto &h : std::as_const(m_headers))
        setRawHeader(h.first, h.second);
    m_headers.clear();
    m_headerIndex.clear();

    m_left = 0;
    bool ok = false;
    const qint64 length = rawHeader("Content-Length").trimmed().toLongLong(&ok);
    if (m_status < 200 || m_status == 204 || m_status == 304) {
        m_framing = Framing::Length;
        m_state = State::Body;
    } else if (rawHeader("Transfer-Encoding").toLower().contains("chunked")) {
        m_framing = Framing::Chunked;
        m_state = State::ChunkSize;
    } else if (ok && length >= 0) {
        m_framing = Framing::Length;
        m_left = length;
        m_state = State::Body;
    } else {
        // No length, or one that is no number: the answer ends with its connection, as Qt reads it.
        m_framing = Framing::UntilClose;
        m_state = State::Body;
    }
    emit metaDataChanged();
    // An empty body must end here: pump() would otherwise wait for input that a peer holding the
    // connection open never sends. The slots of metaDataChanged() may have ended the reply, hence
    // running().
    if (running() && m_framing == Framing::Length && m_left == 0)
        complete();
}

// Moves at most the given number of bytes from m_input to m_body, and never past the announced
// length or the current chunk. The counters are settled before readyRead(), because its slots may
// read or abort at once.
void HttpTransportReply::takeBody(qint64 most)
{
    qint64 n = std::min(most, qint64(m_input.size()) - m_inputPos);
    if (m_framing != Framing::UntilClose)
        n = std::min(n, m_left);
    if (n <= 0)
        return;
    if (m_bodyPos == m_body.size()) {
        m_body.clear();
        m_bodyPos = 0;
    }
    m_body.append(m_input.constData() + m_inputPos, n);
    m_inputPos += n;
    if (m_framing != Framing::UntilClose)
        m_left -= n;
    emit readyRead();
}

// The parser's loop: takes input when there is none left and gives it to the current state, until
// the input runs out, the owner's buffer is full or the reply ends. An owner must read as the body
// comes: with a body longer than m_bufferBound and nothing read, finished() is not reached.
void HttpTransportReply::pump()
{
    if (m_inPump || !running())
        return;
    // Slots called from inside the loop can lead back here; a nested run would parse from
    // positions that the outer one is still using.
    m_inPump = true;
    while (running()) {
        const bool inBody = m_state == State::Body || m_state == State::ChunkData;
        // Nothing more is read while the owner has a full buffer of the answer to take.
        if (inBody && qint64(m_body.size()) - m_bodyPos >= m_bufferBound)
            break;
        if (m_inputPos >= m_input.size()) {
            m_input = m_socket ? m_socket->read(InputChunk) : QByteArray();
            m_inputPos = 0;
            if (m_input.isEmpty()) {
                // The peer's close counts only once the socket has nothing left to read, so bytes
                // that came before it are still parsed.
                if (m_peerClosed)
                    endOfInput();
                break;
            }
        }
        QByteArray line;
        switch (m_state) {
        case State::Connecting:
        case State::Done:
            m_input.clear();
            m_inputPos = 0;
            break;
        case State::Header:
            if (takeLine(&line, HttpTransport::HeaderBound, true))
                headerLine(line);
            break;
        case State::Body:
            // Asks only for the room left: with a bound of 65536 and 65000 bytes unread, at most
            // 536 are taken.
            takeBody(m_bufferBound - (qint64(m_body.size()) - m_bodyPos));
            if (running() && m_framing == Framing::Length && m_left == 0)
                complete();
            break;
        case State::ChunkSize:
            if (takeLine(&line, ChunkLineBound, false)) {
                // Anything after a semicolon is an extension and is ignored: "1a;x=y" is a chunk
                // of 26 bytes.
                const qsizetype extension = line.indexOf(';');
                const QByteArray digits = (extension < 0 ? line : line.first(extension)).trimmed();
                bool ok = false;
                // Fifteen hex digits are at most 2^60 - 1, so the size cannot overflow a qint64;
                // longer ones are refused unread.
                const qint64 size = digits.size() <= 15 ? digits.toLongLong(&ok, 16) : -1;
                if (!ok || size < 0) {
                    fail(ProtocolFailure, QStringLiteral("Invalid chunk in the answer"));
                } else if (size == 0) {
                    m_state = State::Trailer;
                } else {
                    m_left = size;
                    m_state = State::ChunkData;
                }
            }
            break;
        case State::ChunkData:
            takeBody(m_bufferBound - (qint64(m_body.size()) - m_bodyPos));
            if (running() && m_left == 0)
                m_state = State::ChunkEnd;
            break;
        case State::ChunkEnd:
            // The data of a chunk is followed by a line end of its own. Any other byte there means
            // that the size and the data disagree.
            if (takeLine(&line, ChunkLineBound, false)) {
                if (line.isEmpty())
                    m_state = State::ChunkSize;
                else
                    fail(ProtocolFailure, QStringLiteral("Invalid chunk in the answer"));
            }
            break;
        case State::Trailer:
            // Trailer fields are header fields: they count to the header's bound and are not kept.
            if (takeLine(&line, HttpTransport::HeaderBound, true) && line.isEmpty())
                complete();
            break;
        }
    }
    m_inPump = false;
}

// Only a body without a length may end with its connection. When 60 of 100 announced bytes came,
// the reply fails, and those 60 stay readable.
void HttpTransportReply::endOfInput()
{
    if (m_state == State::Body && m_framing == Framing::UntilClose)
        complete();
    else
        fail(RemoteHostClosedError, QStringLiteral("Connection closed"));
}

// Ends a whole answer. Only a status of 400 or above is an error; a redirect ends with NoError,
// and its status and headers are left to the owner.
void HttpTransportReply::complete()
{
    if (m_status >= 400)
        end(errorOfStatus(m_status), QStringLiteral("Error transferring %1 - server replied: %2")
                                         .arg(url().toString(), QString::fromLatin1(m_reason)));
    else
        end(NoError, QString());
}

void HttpTransportReply::fail(NetworkError code, const QString &text)
{
    if (isFinished())
        return;
    end(code, text);
}

void HttpTransportReply::end(NetworkError code, const QString &text)
{
    closeConnection();
    // Done before any signal, so that running() is false for whatever the slots call back into.
    m_state = State::Done;
    if (code != NoError) {
        setError(code, text);
        emit errorOccurred(code);
        // A slot of errorOccurred() may have aborted the reply, and that inner call has then
        // emitted finished() itself; going on would emit it twice.
        if (isFinished())
            return;
    }
    setFinished(true);
    emit readChannelFinished();
    emit finished();
}

// Drops the unread body as well, unlike other failures. On a finished reply it does nothing, and
// the body stays readable.
void HttpTransportReply::abort()
{
    if (isFinished())
        return;
    m_body.clear();
    m_bodyPos = 0;
    fail(OperationCanceledError, QStringLiteral("Operation canceled"));
}

void HttpTransportReply::close()
{
    abort();
    QNetworkReply::close();
}

// May run more than once for a reply, as from takeLine() and again from end(): the second time
// there is no socket and the arrays are empty. m_body is not touched, since the owner may still
// read it.
void HttpTransportReply::closeConnection()
{
    if (QTcpSocket *socket = m_socket) {
        m_socket = nullptr;
        // Disconnected before the abort, or the socket's disconnected() would set m_peerClosed and
        // call pump() in the middle of the ending.
        socket->disconnect(this);
        socket->abort();
        // Not deleted at once, because this often runs inside a slot called by one of the socket's
        // own signals.
        socket->deleteLater();
    }
    m_input.clear();
    m_inputPos = 0;
    m_line.clear();
    m_requestBytes.clear();
}
