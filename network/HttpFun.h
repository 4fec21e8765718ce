#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>
#include <atomic>
#include <memory>
#include <vector>

#include "datastore/SampleInfoModel.h"

class ClockTimer;
class QNetworkAccessManager;
class SampleInfoAccess;

// One pending server request. Owned by the client's request list from its creation until it is freed.
struct HttpFunRes
{
    int isPost = 0;                      // 1 when last sent by POST, 0 by GET
    int cmd = 0;
    int retryCount = 0;                  // re-sends done; time-outs, errors and failed checks count together
    ClockTimer *timer = nullptr;         // 60 s per attempt; a clock timer, so that tests step it
    QNetworkReply *reply = nullptr;      // the current attempt's reply
    QNetworkRequest *request = nullptr;  // URL and headers
    QByteArray body;                     // POST body, posted unchanged on a re-send
    QByteArray answer;                   // the current POST attempt's answer, read as it arrives

    // A paged sample upload (38, 53) carries its own rows, so that two paged uploads never disturb each other.
    std::vector<std::unique_ptr<SampleInfoModel>> uploadRows;
    int uploadStart = 0;   // index of the first row of the page in flight
    int uploadTotal = 0;
};
Q_DECLARE_METATYPE(HttpFunRes *)

// The HTTP client for the server. Lives in its own thread ("m_httpThread"): every command gets its own record and
// reply at once; each attempt has 60 s, and a request is sent at most three times before it ends with one event
// {result code, text} under its command's number.
class HttpFun : public QObject
{
    Q_OBJECT
public:
    explicit HttpFun(QObject *parent = nullptr);
    ~HttpFun() override;

    static HttpFun *GetInstance();

    // The text of a result code for the user: the prefix "網絡錯誤：", alone or followed by the code's text, or
    // the code's text alone.
    static QString getPrompString(int code);

    // What a JSON answer of the command may hold besides its bytes: its values (every member and element, the whole
    // included; see ServerJson::extentOf) and the nesting of its arrays and objects. An answer past either is
    // refused before it is parsed, as one past its bytes is.
    static qint64 answerValueBound(int cmd);
    static constexpr int AnswerDepthBound = 16;

    struct Request
    {
        int cmd;
        QVariant value;
        QThread *thread;   // the thread the command was taken on
    };

    HttpFunRes *newHttpRequestRes();
    void setUrl(const QString &url, HttpFunRes *res);
    void setBody(const QByteArray &body, HttpFunRes *res);
    void setHeader(QNetworkRequest::KnownHeaders header, const QString &value, HttpFunRes *res);
    void setRawHeader(const QByteArray &header, const QString &value, HttpFunRes *res);
    void postRequest(HttpFunRes *res);
    void getRequest(HttpFunRes *res);
    void deleteLaterNetReply(HttpFunRes *res);
    void sendResultInfo(int code, HttpFunRes *res);
    void deleteHttpRequestRes(HttpFunRes *res);
    void deleteAllTimelinessHttpRequestRes();
    HttpFunRes *findHttpRequestResByReply(QNetworkReply *reply) const;
    HttpFunRes *findHttpRequestResByTimer(ClockTimer *timer) const;

    // Request bodies and answer handlers of the server housekeeping commands.
    QByteArray getPingBody() const;
    QByteArray getClearServerSampleBody() const;
    int pingDataParseDeal(const QByteArray &answer, HttpFunRes *res);
    int clearServerSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res);

    // Sample upload: the bodies of a page of a paged upload (rows start .. start+count-1 of the record's rows)
    // and of a single record, and the answer handlers of 38, 53 and 39.
    QByteArray getSampleUploadBody(const HttpFunRes *res, int start, int count) const;
    QByteArray getSingleSampleUploadBody(QVariant value) const;
    int uploadSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res);
    int uploadPartSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res);
    int uploadSingleSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res);

    // Sample download: the count request (40), its pages of 20 (41), and their answer handlers.
    QByteArray getSampleInfoDownloadBody(const QString &date) const;
    QByteArray getSampleDownloadBody(int start, int count, const QString &date) const;
    int downloadSampleInfoDataParseDeal(const QByteArray &answer, HttpFunRes *res);
    int downloadSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res);

    // Software package: the question for the newest package (43) with its answer handler, and the digest that
    // the package download (46) checks: the SHA-1 of a file as 40 lower-case hex digits, "" when it cannot be
    // read.
    QByteArray getUpgradePackageInfoDownloadBody() const;
    int UpgradePackageInfoDownloadDataParseDeal(const QByteArray &answer, HttpFunRes *res);
    static QString getFileMd5(const QString &path);

public Q_SLOTS:
    void slot_sendHttpRequest(int cmd, QVariant value);
    void slot_RequestResultDeal(int cmd, QVariant body, QVariant res);
    void slot_requestFinished();
    void slot_requestTimeout();
    void slot_getSeverErr(QNetworkReply::NetworkError code);
    void slot_getFileReadyRead();
    void slot_getFileFinished();

Q_SIGNALS:
    // Answers under the command's number with a list {result code (0 success), message text}; progress as 44, 45
    // and 47.
    void signal_sendHttpEvent(int event, QVariant value);
    void signal_sendRequestResult(int cmd, QVariant body, QVariant res);

private:
    // A failure of the record: sent again while fewer than two re-sends were made, else ended with finalCode.
    void retryOrFinish(HttpFunRes *res, int finalCode);
    void freeRecord(HttpFunRes *res);
    // The record a signal came from with its timer stopped; null (logged) when the sender matches none.
    HttpFunRes *stopSendersRecord(HttpFunRes *res);   // unlisted and freed without a report
    void sendPost(HttpFunRes *res, const QString &path, const QByteArray &body);

    // Sample upload and download.
    void startPagedUpload(HttpFunRes *res, int cmd, const QVariant &value);
    int uploadAnswerCode(const QByteArray &answer) const;
    void uploadPageConfirmed(HttpFunRes *res, bool withProgress);
    static SampleInfoModel *singleSampleOf(const QVariant &value);
    // Ends a download whose rows could not all be stored (1016: the store refused one; 1017: the table holds what
    // the instrument keeps) at once, with a text that says how many rows it stored.
    void endDownloadUnstored(HttpFunRes *res, int code);

    // Answers as they arrive: each kind of request has a bound on its answer, and every answer's header one of
    // 64 KiB; past either the request is aborted at once and ends failed, without a re-send. A redirect is never
    // followed: it fails the attempt.
    void watchReply(HttpFunRes *res);
    void answerHeadersArrived(QNetworkReply *reply);
    void answerBytesArrived(QNetworkReply *reply);
    bool takeAnswerBytes(HttpFunRes *res);   // false when the answer passed its bound (the request then ended)
    bool refuseRedirect(HttpFunRes *res);    // true when the answer was a redirect (the attempt then failed)
    void endPastBound(HttpFunRes *res, quint64 bound, const char *what);

    // Software package download.
    static QString otaFilePath();
    static quint64 otaFreeSpaceBound();
    bool takePackageBytes(HttpFunRes *res);   // false when the package passed its bound (the download then ended)
    void startOtaDownload(HttpFunRes *res);
    void reopenOtaFileEmpty();
    int finishOtaDownload(int code);

    QNetworkAccessManager *m_netManager = nullptr;
    // The package and download families share these members (one set for the whole client); a paged upload keeps
    // its own in its record.
    SampleInfoAccess *m_sampleAccess = nullptr;   // used on the client's thread only
    int m_sampleDownloadStartId = 0;
    unsigned int m_sampleDownloadNum = 0;
    int m_sampleDownloadStored = 0;   // rows the download in progress has stored, every page so far
    // Rows of the pages done that the download did not take and no row held under their key (a number of a day the
    // instrument numbers, another shape than it writes): a download that leaves any ends with a notice saying how
    // many, not "下載成功".
    qint64 m_sampleDownloadNotTaken = 0;
    QString m_sampleDownloadDate;
    QFile m_otaFile;
    quint64 m_otaRecvSize = 0;
    quint64 m_otaFileSize = 0;
    quint64 m_otaBound = 0;   // the most the package may hold: the record's size and the app dir's spare room
    QString m_deviceSerial;
    QString m_host;
    QString m_port;
    QList<HttpFunRes *> m_HttpRequestList;

    friend class TestAccess;
    mutable QMutex m_lock;   // guards the list's membership and m_received against the tests' readers
    QList<Request> m_received; // every command taken, 48 included, oldest first, while s_recordRequests is set
    // Off in the program: a record of every command, uploads' bodies included, would grow as long as it runs.
    static std::atomic<bool> s_recordRequests;
};
