#pragma once

// The server client's HTTP/1.1 transport. Qt's own HTTP back-end reads answers on a thread of its own, where a
// reply's abort reaches it only between reads: an answer that comes faster than it parses (endless chunks, endless
// header lines) is never cut off, and its connection is kept and reused. Here every reply is one connection of its
// own in the calling thread: a reply holds at most its read buffer of the answer, its header is bounded, and the
// moment it is aborted (or its answer is complete) its connection is closed and nothing more of it is read.

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

class QTcpSocket;

class HttpTransport : public QNetworkAccessManager
{
    Q_OBJECT
public:
    explicit HttpTransport(QObject *parent = nullptr);

    // The most an answer's header may hold: status lines, header lines and trailers together.
    static constexpr qint64 HeaderBound = 64 * 1024;

protected:
    // GET and POST over "http" URLs; anything else fails at once with Qt's code for an unknown protocol.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;
};

// One request and its answer on a connection of its own. Signals as Qt's replies give them: metaDataChanged() once
// the header is in, readyRead() as the body comes, errorOccurred() (the codes Qt gives, an answer of status 400 and
// above included, once it is whole) and finished().
class HttpTransportReply : public QNetworkReply
{
    Q_OBJECT
public:
    HttpTransportReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request, const QByteArray &body,
                       QObject *parent);
    ~HttpTransportReply() override;

    void abort() override;
    void close() override;
    qint64 bytesAvailable() const override;
    void setReadBufferSize(qint64 size) override;

Q_SIGNALS:
    // The answer's header passed HeaderBound: its connection is already closed. Whoever listens ends the reply
    // (abort); when nobody does, it ends with a protocol failure.
    void headerPastBound(qint64 bound);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    enum class State { Connecting, Header, Body, ChunkSize, ChunkData, ChunkEnd, Trailer, Done };
    enum class Framing { Length, Chunked, UntilClose };

    void start();
    void sendRequest();
    void socketError();
    void pump();
    void scheduleRead();
    // A whole line of the input without its end, or false when the input ends first (the part is kept).
    bool takeLine(QByteArray *line, qint64 lineBound, bool countsToHeader);
    bool headerLine(const QByteArray &line);
    void headerComplete();
    void takeBody(qint64 most);
    void endOfInput();
    void complete();
    void fail(NetworkError code, const QString &text);
    // Closes the connection and ends the reply, with the error first unless it is NoError.
    void end(NetworkError code, const QString &text);
    void closeConnection();
    // False once the reply has ended (an emitted signal may have ended it).
    bool running() const { return m_state != State::Done; }

    QByteArray m_requestBytes;
    QPointer<QTcpSocket> m_socket;
    State m_state = State::Connecting;
    Framing m_framing = Framing::UntilClose;
    bool m_peerClosed = false;
    bool m_readScheduled = false;
    bool m_inPump = false;

    QByteArray m_input;     // bytes taken from the socket and not yet parsed
    qint64 m_inputPos = 0;
    QByteArray m_line;      // the part of a line read so far
    qint64 m_headerBytes = 0;
    int m_status = 0;
    QByteArray m_reason;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QHash<QByteArray, qsizetype> m_headerIndex;   // lower-case name to its place in m_headers
    qint64 m_left = 0;      // bytes left of the announced body or of the current chunk

    QByteArray m_body;      // the body taken and not yet read by the owner
    qint64 m_bodyPos = 0;
    qint64 m_bufferBound = 64 * 1024;
};
