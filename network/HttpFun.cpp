#include "HttpFun.h"

#include "HttpTransport.h"
#include "SampleJson.h"
#include "ServerJson.h"
#include "UpgradeInfo.h"
#include "core/Common.h"
#include "core/SystemConfig.h"
#include "core/FileDigest.h"
#include "core/VersionNumber.h"
#include "datastore/SampleInfoAccess.h"
#include "network/Logging.h"
#include "platform/Clock.h"
#include "platform/FileSystemStats.h"
#include "platform/Paths.h"
#include "core/CommandEventTypes.h"

#include <QDebug>
#include <QScopeGuard>
#include <QNetworkAccessManager>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <utility>

namespace {
std::atomic<HttpFun *> g_instance{nullptr};

const int RequestTimeoutMs = 60000;
const int MaxResends = 2;

// What an answer may hold. A server's JSON answer is a few kilobytes at most: anything near the bound is a fault
// or an attack, and reading it whole would take the instrument's memory and its debug log. The package goes to its
// file, which must leave the app dir room for the database and the logs: the reserve every large write there keeps.
const quint64 JsonAnswerBound = 4 * 1024 * 1024;
const quint64 PackageSpareBytes = quint64(FileSystemStats::AppDirReserveBytes);
// Qt keeps no more than this of an answer before it is read here.
const qint64 ReplyBufferBytes = 64 * 1024;
// No debug line carries more of an answer than this.
const int LoggedAnswerBytes = 512;
// From this size on, the memory an answer took is given back to the system once it is handled: its parsed form
// takes some ten times its text in small allocations.
const qsizetype LargeAnswerBytes = 64 * 1024;

void giveBackFreedMemory()
{
#ifdef __GLIBC__
    ::malloc_trim(0);
#endif
}

// The start of an answer's text for a debug line.
QString forLog(const QByteArray &bytes)
{
    if (bytes.size() <= LoggedAnswerBytes)
        return QString::fromUtf8(bytes);
    return QString::fromUtf8(bytes.left(LoggedAnswerBytes)) + QStringLiteral(" ... (%1 bytes)").arg(bytes.size());
}
QString forLog(const QString &text) { return forLog(text.toUtf8()); }

// The answer as the handlers read it: as UTF-8 decoded and encoded again, which drops a leading byte-order mark and
// replaces what is no UTF-8. An answer that is plain UTF-8 already (nearly all) comes through as it is, without the
// two copies that would cost up to three times its size.
QByteArray asDecoded(QByteArray bytes)
{
    if (QByteArrayView(bytes).isValidUtf8() && !bytes.startsWith("\xEF\xBB\xBF"))
        return bytes;
    return QString::fromUtf8(bytes).toUtf8();
}

// The client's own result codes.
enum HttpResult : int {
    serverParseCmdErr = 1000,
    serverRecvDataLenErr = 1001,
    serverClearDataErr = 1002,
    clientParseDataErr = 1003,
    clientRecvDataErr = 1004,
    clientRecvDataLenErr = 1005,
    clientRequestTimeoutErr = 1006,
    downloadFileLenErr = 1008,
    noVersionUpdateErr = 1010,
    serverNoMatchDataErr = 1011,
    dbNoMatchDataErr = 1012,
    softwareLatestErr = 1014,
    // A sample download that ended because its rows could not all be stored: the store refused a row, or the
    // table holds what the instrument keeps. Their texts carry the number of rows stored, so they have no row of
    // their own among the prompts.
    dbStoreDataErr = 1016,
    dbStoreFullErr = 1017,
    // A sample download that ended with rows it did not take, which the table did not hold already: its text
    // carries how many, and how many it stored.
    dbRowsNotTakenErr = 1018,
};

const int UploadPageSize = 16;
const int DownloadPageSize = 20;

// The values an answer may hold. What the instrument reads of an answer is a few values, of a page of the sample
// download 90 per sample (the record's 89 members and the record); the rest is room for what a server adds (an echo
// of an uploaded page of 16 samples fits). A page holds a day's samples at most, and a day has at most
// SampleInfoAccess::DayMax of them.
const qint64 AnswerValues = 10000;
const qint64 SampleRecordValues = 128;
const qint64 PageAnswerValues = qint64(SampleInfoAccess::DayMax) * SampleRecordValues + AnswerValues;

const char *const NoRecord = "没有获取到http请求资源";

struct PromptRow
{
    int from, to;
    const char *text;     // translation source, context "HttpFun"
    bool alone;           // replaces the prefix instead of following it
    const char *debugText;
};

const PromptRow PromptRows[] = {
    {1, 7, QT_TRANSLATE_NOOP("HttpFun", "伺服器異常"), false, "服务器异常"},
    {99, 99, QT_TRANSLATE_NOOP("HttpFun", "未知錯誤"), false, "未知错误"},
    {101, 105, QT_TRANSLATE_NOOP("HttpFun", "代理錯誤"), false, "代理错误"},
    {199, 199, QT_TRANSLATE_NOOP("HttpFun", "代理錯誤"), false, "代理错误"},
    {201, 205, QT_TRANSLATE_NOOP("HttpFun", "報文數據錯誤"), false, "内容错误"},
    {299, 299, QT_TRANSLATE_NOOP("HttpFun", "報文數據錯誤"), false, "内容错误"},
    {301, 302, QT_TRANSLATE_NOOP("HttpFun", "協議錯誤"), false, "协议错误"},
    {399, 399, QT_TRANSLATE_NOOP("HttpFun", "協議錯誤"), false, "协议错误"},
    {1000, 1000, QT_TRANSLATE_NOOP("HttpFun", "伺服器無法識別請求命令"), false, "服务器无法识别请求命令"},
    {1001, 1001, QT_TRANSLATE_NOOP("HttpFun", "伺服器校驗數據長度失敗"), false, "服务器校验数据长度失败"},
    {1002, 1002, QT_TRANSLATE_NOOP("HttpFun", "清除服務器數據失敗"), false, "清除服务器数据失败"},
    {1003, 1003, QT_TRANSLATE_NOOP("HttpFun", "儀器解析json數據失敗"), false, "仪器解压jason数据失败"},
    {1004, 1004, QT_TRANSLATE_NOOP("HttpFun", "儀器接受到錯誤的返回結果"), false, "仪器接受到错误的返回结果"},
    {1005, 1005, QT_TRANSLATE_NOOP("HttpFun", "儀器校驗數據長度失敗"), false, "仪器校验数据长度失败"},
    {1006, 1006, QT_TRANSLATE_NOOP("HttpFun", "儀器請求伺服器超時"), false, "仪器请求服务器超时"},
    {1007, 1007, QT_TRANSLATE_NOOP("HttpFun", "下載出錯，正在重試..."), false, "下载出错，正在重试..."},
    {1008, 1008, QT_TRANSLATE_NOOP("HttpFun", "校驗下載文件長度錯誤"), false, "校验下载文件长度错误"},
    {1009, 1009, QT_TRANSLATE_NOOP("HttpFun", "下載文件校驗md5錯誤"), false, "下载文件校验Md5错误"},
    {1010, 1010, QT_TRANSLATE_NOOP("HttpFun", "不存在版本更新"), false, "不存在版本更新"},
    {1011, 1011, QT_TRANSLATE_NOOP("HttpFun", "伺服器沒有匹配到數據"), true, "服务器没有匹配到数据"},
    {1012, 1012, QT_TRANSLATE_NOOP("HttpFun", "數據庫沒有匹配到數據"), true, "数据库没有匹配到数据"},
    {1014, 1014, QT_TRANSLATE_NOOP("HttpFun", "軟件是最新版本！"), true, "软件是最新版本！"},
};
} // namespace

HttpFun::HttpFun(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<HttpFunRes *>("HttpFunRes *");
    m_sampleAccess = new SampleInfoAccess(this);
    g_instance.store(this);
    connect(this, &HttpFun::signal_sendRequestResult, this, &HttpFun::slot_RequestResultDeal);
}

HttpFun::~HttpFun()
{
    HttpFun *self = this;
    g_instance.compare_exchange_strong(self, nullptr);
    // No event loop may be left to run deferred deletes: the timers go now.
    const QList<HttpFunRes *> records = m_HttpRequestList;
    for (HttpFunRes *res : records) {
        delete res->timer;
        res->timer = nullptr;
        freeRecord(res);
    }
    delete m_netManager;
}

HttpFun *HttpFun::GetInstance()
{
    if (HttpFun *p = g_instance.load())
        return p;
    return new HttpFun;
}

QString HttpFun::getPrompString(int code)
{
    const QString prefix = tr("網絡錯誤：");
    for (const PromptRow &row : PromptRows) {
        if (code < row.from || code > row.to)
            continue;
        qCDebug(lcNetwork) << code << row.debugText;
        const QString text = tr(row.text);
        return row.alone ? text : prefix + text;
    }
    return prefix;
}

// --- dispatch ---

std::atomic<bool> HttpFun::s_recordRequests{false};

void HttpFun::slot_sendHttpRequest(int cmd, QVariant value)
{
    if (s_recordRequests) {
        QMutexLocker locker(&m_lock);
        m_received.append(Request{cmd, value, QThread::currentThread()});
    }
    qCDebug(lcNetwork) << "slot_sendHttpRequest" << cmd;
    // Every request on a connection of its own, closed the moment its answer is whole, past its bound or aborted.
    if (!m_netManager)
        m_netManager = new HttpTransport;
    if (!isServerCommand(cmd)) {
        qCDebug(lcNetwork) << "slot_sendHttpRequest unknown command" << cmd;
        return;
    }
    if (cmd == Cmd_singleSampleUpload && !singleSampleOf(value)) {
        qCDebug(lcNetwork) << "ERR: Cmd_singleSampleUpload without a sample record, dropped" << value;
        return;
    }

    HttpFunRes *res = nullptr;
    if (cmd != Cmd_StopCurrRequest) {
        res = newHttpRequestRes();
        res->cmd = cmd;
    }
    // An address setting that holds a colon of its own leaves host and port empty: the request then fails in
    // the network layer and reports that error.
    const QStringList address = SystemConfig::GetInstance()->getServerAddress().split(QLatin1Char(':'));
    m_host = address.size() == 2 ? address.at(0) : QString();
    m_port = address.size() == 2 ? address.at(1) : QString();
    m_deviceSerial = SystemConfig::GetInstance()->getISN();

    switch (cmd) {
    case Cmd_pingServer:
        qCDebug(lcNetwork) << "Cmd_pingServer";
        sendPost(res, QStringLiteral("/operation/ping"), getPingBody());
        break;
    case Cmd_clearServerSample:
        qCDebug(lcNetwork) << "Cmd_clearServerSample";
        sendPost(res, QStringLiteral("/sample/sample_delete"), getClearServerSampleBody());
        break;
    case Cmd_sampleUpload:
    case Cmd_partSampleUpload:
        startPagedUpload(res, cmd, value);
        break;
    case Cmd_singleSampleUpload: {
        qCDebug(lcNetwork) << "Cmd_singleSampleUpload";
        const QByteArray body = getSingleSampleUploadBody(value);
        // The sender handed the copy over with the command: it is ours to free, now that it is no longer needed.
        singleSampleOf(value)->deleteLater();
        sendPost(res, QStringLiteral("/sample/sample_upload"), body);
        break;
    }
    case Cmd_sampleInfoDownload:
        qCDebug(lcNetwork) << "Cmd_sampleInfoDownload";
        m_sampleDownloadDate = value.toString();
        sendPost(res, QStringLiteral("/sample/download_num"), getSampleInfoDownloadBody(m_sampleDownloadDate));
        break;
    case Cmd_sampleDownload:
        qCDebug(lcNetwork) << "Cmd_sampleDownload";
        m_sampleDownloadStartId = 0;
        m_sampleDownloadStored = 0;
        m_sampleDownloadNotTaken = 0;
        m_sampleDownloadNum = value.toUInt();
        qCDebug(lcNetwork) << "m_sampleDownloadNum:" << m_sampleDownloadNum;
        sendPost(res, QStringLiteral("/sample/download_sample"),
                 getSampleDownloadBody(0, DownloadPageSize, m_sampleDownloadDate));
        break;
    case Cmd_getUpgradePackageInfo:
        qCDebug(lcNetwork) << "Cmd_getUpgradePackageInfo";
        sendPost(res, QStringLiteral("/package/version"), getUpgradePackageInfoDownloadBody());
        break;
    case Cmd_DownloadOtaFile:
        startOtaDownload(res);
        break;
    case Cmd_StopCurrRequest:
        qCDebug(lcNetwork) << "Cmd_StopCurrRequest deleteAllTimelinessHttpRequestRes";
        deleteAllTimelinessHttpRequestRes();
        break;
    default:
        break;
    }
}

void HttpFun::sendPost(HttpFunRes *res, const QString &path, const QByteArray &body)
{
    setBody(body, res);
    setUrl(QStringLiteral("http://%1:%2").arg(m_host, m_port) + path, res);
    postRequest(res);
}

// --- records ---

HttpFunRes *HttpFun::newHttpRequestRes()
{
    HttpFunRes *res = new HttpFunRes;
    res->timer = new ClockTimer;
    connect(res->timer, &ClockTimer::timeout, this, &HttpFun::slot_requestTimeout);
    res->request = new QNetworkRequest(QUrl());
    int size;
    {
        QMutexLocker locker(&m_lock);
        m_HttpRequestList.append(res);
        size = m_HttpRequestList.size();
    }
    qCDebug(lcNetwork) << "add m_HttpRequestList size " << size;
    return res;
}

void HttpFun::setUrl(const QString &url, HttpFunRes *res) { res->request->setUrl(QUrl(url)); }

void HttpFun::setBody(const QByteArray &body, HttpFunRes *res)
{
    res->request->setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    res->body = body;
}

void HttpFun::setHeader(QNetworkRequest::KnownHeaders header, const QString &value, HttpFunRes *res)
{
    res->request->setHeader(header, value.toUtf8());
}

void HttpFun::setRawHeader(const QByteArray &header, const QString &value, HttpFunRes *res)
{
    res->request->setRawHeader(header, value.toUtf8());
}

HttpFunRes *HttpFun::findHttpRequestResByReply(QNetworkReply *reply) const
{
    for (HttpFunRes *res : m_HttpRequestList) {
        if (reply && res->reply == reply)
            return res;
    }
    return nullptr;
}

HttpFunRes *HttpFun::findHttpRequestResByTimer(ClockTimer *timer) const
{
    for (HttpFunRes *res : m_HttpRequestList) {
        if (timer && res->timer == timer)
            return res;
    }
    return nullptr;
}

// --- sending ---

void HttpFun::postRequest(HttpFunRes *res)
{
    res->isPost = 1;
    QNetworkRequest *request = res->request;
    setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"), res);
    setRawHeader("Accept", QStringLiteral("*/*"), res);
    setRawHeader("Connection", QStringLiteral("keep-alive"), res);
    // Qt would otherwise offer compression, and a compressed answer loses its Content-Length on the way in, so
    // that every answer of such a server would fail the length check.
    setRawHeader("Accept-Encoding", QStringLiteral("identity"), res);
    // A redirect is not followed: following it would turn the POST into a GET to a place the server chose.
    request->setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qCDebug(lcNetwork) << request->url();
    qCDebug(lcNetwork).noquote() << QStringLiteral("\"%1\"").arg(QString::fromUtf8(res->body));
    res->answer.clear();
    res->reply = m_netManager->post(*request, res->body);
    res->timer->start(RequestTimeoutMs);
    watchReply(res);
    connect(res->reply, &QNetworkReply::finished, this, &HttpFun::slot_requestFinished);
    connect(res->reply, &QNetworkReply::errorOccurred, this, &HttpFun::slot_getSeverErr);
}

void HttpFun::getRequest(HttpFunRes *res)
{
    res->isPost = 0;
    // The package comes from the configured server only: a redirect would fetch it from wherever the answer says.
    res->request->setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    qCDebug(lcNetwork) << res->request->url();
    res->reply = m_netManager->get(*res->request);
    res->timer->start(RequestTimeoutMs);
    watchReply(res);
    connect(res->reply, &QNetworkReply::finished, this, &HttpFun::slot_getFileFinished);
    connect(res->reply, &QNetworkReply::readyRead, this, &HttpFun::slot_getFileReadyRead);
    connect(res->reply, &QNetworkReply::errorOccurred, this, &HttpFun::slot_getSeverErr);
}

void HttpFun::watchReply(HttpFunRes *res)
{
    QNetworkReply *reply = res->reply;
    // Qt holds no more than this much unread, so an answer is never in memory whole before its bound is checked.
    reply->setReadBufferSize(ReplyBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] { answerHeadersArrived(reply); });
    if (res->isPost)
        connect(reply, &QNetworkReply::readyRead, this, [this, reply] { answerBytesArrived(reply); });
    if (auto *own = qobject_cast<HttpTransportReply *>(reply))
        connect(own, &HttpTransportReply::headerPastBound, this, [this, reply](qint64 bound) {
            if (HttpFunRes *res = findHttpRequestResByReply(reply))
                endPastBound(res, quint64(bound), "answer's header");
        });
}

bool HttpFun::refuseRedirect(HttpFunRes *res)
{
    const int status = res->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 300 || status > 399)
        return false;
    qCDebug(lcNetwork) << "redirect refused: status" << status << "to"
             << forLog(res->reply->rawHeader("Location"));
    res->timer->stop();
    deleteLaterNetReply(res);
    // Reported as Qt reports an answer whose status it does not expect.
    retryOrFinish(res, QNetworkReply::ProtocolFailure);
    return true;
}

void HttpFun::answerHeadersArrived(QNetworkReply *reply)
{
    HttpFunRes *res = findHttpRequestResByReply(reply);
    if (!res || refuseRedirect(res))
        return;
    // An answer that announces more than its bound is refused before a byte of it is read.
    bool ok = false;
    const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
    const quint64 bound = res->isPost ? JsonAnswerBound : m_otaBound;
    if (ok && announced > 0 && quint64(announced) > bound)
        endPastBound(res, bound, res->isPost ? "answer" : "package");
    else if (ok && announced > 0 && res->isPost)
        res->answer.reserve(announced);   // read into one buffer, not into ever larger copies
}

void HttpFun::answerBytesArrived(QNetworkReply *reply)
{
    HttpFunRes *res = findHttpRequestResByReply(reply);
    if (res)
        takeAnswerBytes(res);
}

bool HttpFun::takeAnswerBytes(HttpFunRes *res)
{
    if (refuseRedirect(res))
        return false;
    const QByteArray bytes = res->reply->readAll();
    if (quint64(res->answer.size()) + quint64(bytes.size()) > JsonAnswerBound) {
        endPastBound(res, JsonAnswerBound, "answer");
        return false;
    }
    res->answer += bytes;
    return true;
}

void HttpFun::endPastBound(HttpFunRes *res, quint64 bound, const char *what)
{
    qCDebug(lcNetwork) << "cmd" << res->cmd << what << "past its bound of" << bound << "bytes: aborted, not sent again";
    res->timer->stop();
    // Released first, so that the abort's own error and finished() reach nothing here.
    deleteLaterNetReply(res);
    sendResultInfo(clientRecvDataLenErr, res);
}

void HttpFun::deleteLaterNetReply(HttpFunRes *res)
{
    if (!res || !res->reply)
        return;
    QNetworkReply *reply = res->reply;
    res->reply = nullptr;
    // Cut first, so that closing an unfinished reply calls nothing here any more.
    disconnect(reply, nullptr, this, nullptr);
    // A reply that already reported an error ends by itself: closing it would report a second end of it.
    if (reply->error() == QNetworkReply::NoError)
        reply->abort();
    reply->deleteLater();
}

void HttpFun::retryOrFinish(HttpFunRes *res, int finalCode)
{
    if (!res) {
        qCDebug(lcNetwork) << "retryOrFinish" << NoRecord;
        return;
    }
    if (res->retryCount < MaxResends) {
        ++res->retryCount;
        deleteLaterNetReply(res);
        if (res->isPost) {
            postRequest(res);
        } else {
            // Only the package is fetched by GET: its re-send starts the file afresh.
            if (res->cmd == Cmd_DownloadOtaFile)
                reopenOtaFileEmpty();
            getRequest(res);
        }
        return;
    }
    sendResultInfo(finalCode, res);
}

// --- answers ---

HttpFunRes *HttpFun::stopSendersRecord(HttpFunRes *res)
{
    if (!res) {
        qCDebug(lcNetwork) << NoRecord;
        return nullptr;
    }
    res->timer->stop();
    return res;
}

void HttpFun::slot_requestTimeout()
{
    qCDebug(lcNetwork) << "请求超时";
    HttpFunRes *res = stopSendersRecord(findHttpRequestResByTimer(qobject_cast<ClockTimer *>(sender())));
    if (!res)
        return;
    retryOrFinish(res, clientRequestTimeoutErr);
}

void HttpFun::slot_getSeverErr(QNetworkReply::NetworkError code)
{
    qCDebug(lcNetwork) << "错误" << code;
    HttpFunRes *res = stopSendersRecord(findHttpRequestResByReply(qobject_cast<QNetworkReply *>(sender())));
    if (!res)
        return;
    const int finalCode = res->reply->error();
    // Released before the outcome either way: the finished() that follows an error must not reach us.
    deleteLaterNetReply(res);
    retryOrFinish(res, finalCode);
}

void HttpFun::slot_requestFinished()
{
    qCDebug(lcNetwork) << "slot_requestFinished";
    HttpFunRes *res = stopSendersRecord(findHttpRequestResByReply(qobject_cast<QNetworkReply *>(sender())));
    if (!res || !takeAnswerBytes(res))
        return;
    QByteArray bytes = std::exchange(res->answer, QByteArray());
    bool ok = false;
    int headLength = res->reply->rawHeader("Content-Length").trimmed().toInt(&ok, 10);
    if (!ok)
        headLength = 0;
    qCDebug(lcNetwork) << "head long" << headLength;
    qCDebug(lcNetwork) << "recv long" << bytes.size();
    qCDebug(lcNetwork).noquote() << "resultContent" << QStringLiteral("\"%1\"").arg(forLog(bytes));
    if (headLength != bytes.size()) {
        retryOrFinish(res, clientRecvDataLenErr);
        return;
    }
    const bool large = bytes.size() >= LargeAnswerBytes;
    QByteArray text = asDecoded(std::move(bytes));
    // Each value costs the parser some hundred bytes however short its text: within its bytes an answer could
    // still take hundreds of megabytes and minutes of this thread, so its values are counted before it is parsed.
    const ServerJson::Extent extent = ServerJson::extentOf(text);
    const qint64 valueBound = answerValueBound(res->cmd);
    if (extent.values > valueBound || extent.depth > AnswerDepthBound) {
        qCDebug(lcNetwork).noquote() << QStringLiteral("cmd %1 answer past its bound of %2 values or %3 levels "
                                                       "(%4 values, %5 levels): not sent again")
                                            .arg(res->cmd).arg(valueBound).arg(AnswerDepthBound)
                                            .arg(extent.values).arg(extent.depth);
        deleteLaterNetReply(res);
        sendResultInfo(clientRecvDataLenErr, res);
        return;
    }
    emit signal_sendRequestResult(res->cmd, QVariant(std::move(text)), QVariant::fromValue(res));
    // The answer's text and its parsed form are free by now, but the allocator would keep them for this thread.
    if (large)
        giveBackFreedMemory();
}

qint64 HttpFun::answerValueBound(int cmd)
{
    return cmd == Cmd_sampleDownload ? PageAnswerValues : AnswerValues;
}

void HttpFun::slot_RequestResultDeal(int cmd, QVariant body, QVariant res)
{
    HttpFunRes *record = res.metaType() == QMetaType::fromType<HttpFunRes *>() ? res.value<HttpFunRes *>() : nullptr;
    qCDebug(lcNetwork) << "slot_RequestResultDeal" << cmd;
    // The handlers parse the bytes in the variant itself: an answer is held once as text, up to the bound.
    const QByteArray answer = body.toByteArray();
    switch (cmd) {
    case Cmd_pingServer:
        pingDataParseDeal(answer, record);
        break;
    case Cmd_clearServerSample:
        clearServerSampleDataParseDeal(answer, record);
        break;
    case Cmd_sampleUpload:
        qCDebug(lcNetwork) << "Http_sampleUpload";
        uploadSampleDataParseDeal(answer, record);
        break;
    case Cmd_partSampleUpload:
        qCDebug(lcNetwork) << "Cmd_partSampleUpload";
        uploadPartSampleDataParseDeal(answer, record);
        break;
    case Cmd_singleSampleUpload:
        qCDebug(lcNetwork) << "Cmd_singleSampleUpload";
        uploadSingleSampleDataParseDeal(answer, record);
        break;
    case Cmd_sampleInfoDownload:
        qCDebug(lcNetwork) << "Cmd_sampleInfoDownload";
        downloadSampleInfoDataParseDeal(answer, record);
        break;
    case Cmd_sampleDownload:
        qCDebug(lcNetwork) << "Http_sampleDownload";
        downloadSampleDataParseDeal(answer, record);
        break;
    case Cmd_getUpgradePackageInfo:
        qCDebug(lcNetwork) << "Cmd_getUpgradePackageInfo";
        UpgradePackageInfoDownloadDataParseDeal(answer, record);
        break;
    default:
        break;
    }
}

// --- ending ---

void HttpFun::sendResultInfo(int code, HttpFunRes *res)
{
    qCDebug(lcNetwork) << "sendResultInfo";
    if (!res) {
        qCDebug(lcNetwork) << "sendResultInfo" << NoRecord;
        return;
    }
    if (res->reply && res->reply->error() != QNetworkReply::NoError)
        code = res->reply->error();
    const int cmd = res->cmd;
    deleteHttpRequestRes(res);
    if (cmd == Cmd_DownloadOtaFile)
        code = finishOtaDownload(code);
    emit signal_sendHttpEvent(cmd, QVariantList{code, getPrompString(code)});
}

void HttpFun::deleteHttpRequestRes(HttpFunRes *res)
{
    qCDebug(lcNetwork) << "deleteHttpRequestRes";
    if (!m_HttpRequestList.contains(res))
        return;
    freeRecord(res);
}

void HttpFun::freeRecord(HttpFunRes *res)
{
    if (res->timer) {
        disconnect(res->timer, &ClockTimer::timeout, this, &HttpFun::slot_requestTimeout);
        res->timer->stop();
        res->timer->deleteLater();
        res->timer = nullptr;
    }
    delete res->request;
    res->request = nullptr;
    deleteLaterNetReply(res);
    int size;
    {
        QMutexLocker locker(&m_lock);
        m_HttpRequestList.removeOne(res);
        size = m_HttpRequestList.size();
    }
    qCDebug(lcNetwork) << "delete m_HttpRequestList size " << size;
    delete res;
}

void HttpFun::deleteAllTimelinessHttpRequestRes()
{
    qCDebug(lcNetwork) << "deleteAllTimelinessHttpRequestRes";
    const QList<HttpFunRes *> records = m_HttpRequestList;
    for (HttpFunRes *res : records) {
        // A finished run's samples would otherwise never reach the server.
        if (res->cmd == Cmd_singleSampleUpload)
            continue;
        qCDebug(lcNetwork) << "delete type " << res->cmd;
        freeRecord(res);
    }
}

// --- server housekeeping ---

QByteArray HttpFun::getPingBody() const
{
    Json::Value body(Json::objectValue);
    body["cmd"] = "ping";
    body["device_serial"] = m_deviceSerial.toStdString();
    return ServerJson::compact(body);
}

QByteArray HttpFun::getClearServerSampleBody() const
{
    Json::Value body(Json::objectValue);
    body["cmd"] = "clear_data";
    body["data_type"] = "sample";
    body["device_serial"] = m_deviceSerial.toStdString();
    return ServerJson::compact(body);
}

int HttpFun::pingDataParseDeal(const QByteArray &answer, HttpFunRes *res)
{
    Json::Value root;
    // A ping answered by anything at all that is not JSON still shows a server on the line.
    if (!ServerJson::parse(answer, &root)) {
        sendResultInfo(0, res);
        return 1;
    }
    if (ServerJson::isServerCommandError(root)) {
        retryOrFinish(res, serverParseCmdErr);
        return 1;
    }
    const auto ack = ServerJson::stringMember(root, "ack");
    const auto serial = ServerJson::stringMember(root, "device_serial");
    if (!ack || !serial) {
        retryOrFinish(res, clientRecvDataErr);
        return 1;
    }
    if (!ServerJson::contains(ack, QStringLiteral("ping")) || !ServerJson::contains(serial, m_deviceSerial)) {
        retryOrFinish(res, serverRecvDataLenErr);
        return 1;
    }
    sendResultInfo(0, res);
    return 1;
}

int HttpFun::clearServerSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res)
{
    Json::Value root;
    // Not JSON is not a confirmation: a proxy or portal page would otherwise report the samples as deleted.
    if (!ServerJson::parse(answer, &root)) {
        retryOrFinish(res, clientParseDataErr);
        return 1;
    }
    if (ServerJson::isServerCommandError(root)) {
        retryOrFinish(res, serverParseCmdErr);
        return 1;
    }
    const auto ack = ServerJson::stringMember(root, "ack");
    const auto serial = ServerJson::stringMember(root, "device_serial");
    const auto dataType = ServerJson::stringMember(root, "data_type");
    const auto result = ServerJson::stringMember(root, "result");
    if (!ack || !serial || !dataType || !result) {
        retryOrFinish(res, clientRecvDataErr);
        return 1;
    }
    if (!ServerJson::contains(ack, QStringLiteral("clear_data")) || !ServerJson::contains(serial, m_deviceSerial)
        || !ServerJson::contains(dataType, QStringLiteral("sample"))
        || !ServerJson::contains(result, QStringLiteral("success"))) {
        retryOrFinish(res, serverClearDataErr);
        return 1;
    }
    sendResultInfo(0, res);
    return 1;
}

// --- sample upload ---

SampleInfoModel *HttpFun::singleSampleOf(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<SampleInfoModel *>() ? value.value<SampleInfoModel *>() : nullptr;
}

void HttpFun::startPagedUpload(HttpFunRes *res, int cmd, const QVariant &value)
{
    int total;
    if (cmd == Cmd_sampleUpload) {
        qCDebug(lcNetwork) << "Cmd_sampleUpload";
        total = m_sampleAccess->getPast31DaysSampleModel(value.toDate());
    } else {
        qCDebug(lcNetwork) << "Cmd_partSampleUpload";
        total = m_sampleAccess->getPast3TestsSampleModel();
    }
    // The rows move into the record: the access object's next read must not take them from under this upload.
    for (SampleInfoModel *row : std::as_const(m_sampleAccess->m_modelLIst))
        res->uploadRows.emplace_back(row);
    m_sampleAccess->m_modelLIst.clear();
    res->uploadTotal = total;
    res->uploadStart = 0;
    if (total == 0) {
        sendResultInfo(dbNoMatchDataErr, res);
        return;
    }
    sendPost(res, QStringLiteral("/sample/sample_upload"), getSampleUploadBody(res, 0, UploadPageSize));
}

namespace {
QByteArray uploadBody(const QList<const SampleInfoModel *> &rows, bool paged, const QString &serial)
{
    const QDateTime now = Clock::instance()->now();
    const QString stamp = SampleJson::stamp(now.date(), now.time());
    Json::Value samples(Json::arrayValue);
    for (const SampleInfoModel *row : rows)
        samples.append(SampleJson::toJson(*row, stamp));
    Json::Value body(Json::objectValue);
    body["cmd"] = "upload_data";
    body["data_type"] = "sample";
    if (paged)
        body["count"] = QString::number(rows.size()).toStdString();
    body["device_serial"] = serial.toStdString();
    body["device_mac"] = Common::GetInstance()->getWlan0Mac().toStdString();
    body["data_time"] = stamp.toStdString();
    body["sample"] = samples;
    return ServerJson::compact(body);
}
} // namespace

QByteArray HttpFun::getSampleUploadBody(const HttpFunRes *res, int start, int count) const
{
    QList<const SampleInfoModel *> page;
    const int end = int(std::min<qint64>(qint64(start) + count, qint64(res->uploadRows.size())));
    for (int i = std::max(start, 0); i < end; ++i)
        page << res->uploadRows[size_t(i)].get();
    return uploadBody(page, true, m_deviceSerial);
}

QByteArray HttpFun::getSingleSampleUploadBody(QVariant value) const
{
    const SampleInfoModel *row = singleSampleOf(value);
    return row ? uploadBody({row}, false, m_deviceSerial) : QByteArray();
}

int HttpFun::uploadAnswerCode(const QByteArray &answer) const
{
    Json::Value root;
    if (!ServerJson::parse(answer, &root)) {
        qCDebug(lcNetwork) << "clientParseDataErr";
        return clientParseDataErr;
    }
    const auto result = ServerJson::stringMember(root, "result");
    if (ServerJson::isServerCommandError(root)) {
        qCDebug(lcNetwork) << "serverParseCmdErr" << forLog(*result);
        return serverParseCmdErr;
    }
    const auto ack = ServerJson::stringMember(root, "ack");
    const auto dataType = ServerJson::stringMember(root, "data_type");
    const auto serial = ServerJson::stringMember(root, "device_serial");
    const auto count = ServerJson::stringMember(root, "count");
    if (!ack || !dataType || !result || !serial || !count) {
        qCDebug(lcNetwork) << "clientRecvDataErr" << forLog(result.value_or(QString()));
        return clientRecvDataErr;
    }
    if (!ServerJson::contains(ack, QStringLiteral("upload_data")) || !ServerJson::contains(dataType, QStringLiteral("sample"))
        || !ServerJson::contains(result, QStringLiteral("success")) || !ServerJson::contains(serial, m_deviceSerial)) {
        qCDebug(lcNetwork) << "serverRecvDataLenErr" << forLog(*result);
        return serverRecvDataLenErr;
    }
    return 0;
}

void HttpFun::uploadPageConfirmed(HttpFunRes *res, bool withProgress)
{
    if (!res) {
        sendResultInfo(0, res);
        return;
    }
    if (res->uploadStart + UploadPageSize >= res->uploadTotal) {
        sendResultInfo(0, res);
        return;
    }
    if (withProgress)
        emit signal_sendHttpEvent(Http_sampleUploadProgress, int(qint64(res->uploadStart) * 100 / res->uploadTotal));
    res->uploadStart += UploadPageSize;
    setBody(getSampleUploadBody(res, res->uploadStart, UploadPageSize), res);
    deleteLaterNetReply(res);
    postRequest(res);
}

int HttpFun::uploadSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res)
{
    if (const int code = uploadAnswerCode(answer))
        retryOrFinish(res, code);
    else
        uploadPageConfirmed(res, true);
    return 1;
}

int HttpFun::uploadPartSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res)
{
    if (const int code = uploadAnswerCode(answer))
        retryOrFinish(res, code);
    else
        uploadPageConfirmed(res, false);
    return 1;
}

int HttpFun::uploadSingleSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res)
{
    if (const int code = uploadAnswerCode(answer))
        retryOrFinish(res, code);
    else
        sendResultInfo(0, res);
    return 1;
}

// --- sample download ---

namespace {
// The parsed answer, or the code of an answer that is not JSON (1003) or that the server sent back as not
// understood (1000).
int readDownloadAnswer(const QByteArray &answer, Json::Value *root)
{
    if (!ServerJson::parse(answer, root))
        return clientParseDataErr;
    return ServerJson::isServerCommandError(*root) ? serverParseCmdErr : 0;
}

// A member of any type; null when absent or when the answer is not an object.
const Json::Value *memberOf(const Json::Value &answer, const char *name)
{
    return ServerJson::asObject(answer).find(name, name + qstrlen(name));
}
} // namespace

QByteArray HttpFun::getSampleInfoDownloadBody(const QString &date) const
{
    Json::Value body(Json::objectValue);
    body["cmd"] = "download_data";
    body["data_time"] = date.toStdString();
    body["data_type"] = "sample_info";
    body["device_serial"] = m_deviceSerial.toStdString();
    return ServerJson::compact(body);
}

QByteArray HttpFun::getSampleDownloadBody(int start, int count, const QString &date) const
{
    Json::Value body(Json::objectValue);
    body["cmd"] = "download_data";
    body["data_count"] = QString::number(count).toStdString();
    body["data_time"] = date.toStdString();
    body["data_type"] = "sample";
    body["device_serial"] = m_deviceSerial.toStdString();
    body["start_id"] = QString::number(start).toStdString();
    return ServerJson::compact(body);
}

int HttpFun::downloadSampleInfoDataParseDeal(const QByteArray &answer, HttpFunRes *res)
{
    Json::Value root;
    // Not JSON goes through the re-sends like every other failure: the screen waits for an event.
    if (const int code = readDownloadAnswer(answer, &root)) {
        retryOrFinish(res, code);
        return 1;
    }
    const auto ack = ServerJson::stringMember(root, "ack");
    const auto serial = ServerJson::stringMember(root, "device_serial");
    const auto dataType = ServerJson::stringMember(root, "data_type");
    const Json::Value *info = memberOf(root, "sample_info");
    if (!ack || !serial || !dataType || !info) {
        retryOrFinish(res, clientRecvDataErr);
        return 1;
    }
    if (!ServerJson::contains(ack, QStringLiteral("download_data")) || !ServerJson::contains(serial, m_deviceSerial)
        || !ServerJson::contains(dataType, QStringLiteral("sample_info"))) {
        retryOrFinish(res, serverRecvDataLenErr);
        return 1;
    }
    const auto countText = ServerJson::stringMember(*info, "count");
    if (!countText) {
        retryOrFinish(res, clientRecvDataErr);
        return 1;
    }
    bool ok = false;
    const int count = countText->toInt(&ok, 10);
    // Below 1 is nothing to fetch: "-1" read as unsigned would announce four thousand million samples.
    if (!ok || count < 1) {
        sendResultInfo(serverNoMatchDataErr, res);
        return 1;
    }
    deleteHttpRequestRes(res);
    slot_sendHttpRequest(Cmd_sampleDownload, count);
    return 1;
}

int HttpFun::downloadSampleDataParseDeal(const QByteArray &answer, HttpFunRes *res)
{
    Json::Value root;
    // A page that is not JSON is asked for again: counting it as done would lose its samples silently.
    if (const int code = readDownloadAnswer(answer, &root)) {
        retryOrFinish(res, code);
        return 1;
    }
    const auto ack = ServerJson::stringMember(root, "ack");
    const auto dataType = ServerJson::stringMember(root, "data_type");
    const auto serial = ServerJson::stringMember(root, "device_serial");
    const Json::Value *samples = memberOf(root, "sample");
    if (!ack || !dataType || !serial || !samples || !ServerJson::contains(ack, QStringLiteral("download_data"))
        || !ServerJson::contains(dataType, QStringLiteral("sample")) || !ServerJson::contains(serial, m_deviceSerial)) {
        retryOrFinish(res, clientRecvDataErr);
        return 1;
    }
    // The rows of this page not taken count once the page is done: a page asked for again is read again whole.
    int skipped = 0;
    if (samples->isArray()) {
        SampleInfoModel model;
        // The rows the table holds are counted once a page, when its first new row comes; the page's own rows are
        // added as they are stored.
        qint64 held = -1;
        QString firstSkipped;
        const auto logSkipped = qScopeGuard([&] {
            if (skipped > 0)
                qCDebug(lcNetwork).noquote()
                    << QStringLiteral("sample download: %1 rows of the page skipped, the first %2").arg(skipped).arg(firstSkipped);
        });
        for (Json::ArrayIndex i = 0; i < samples->size(); ++i) {
            const Json::Value &element = (*samples)[i];
            if (!SampleJson::isComplete(element)) {
                retryOrFinish(res, clientParseDataErr);
                return 1;
            }
            if (m_sampleAccess->exist(SampleJson::key(element)))
                continue;
            if (!SampleJson::fill(element, &model)) {
                retryOrFinish(res, clientParseDataErr);
                return 1;
            }
            // Not taken: a row under a number of a day the instrument numbers (it would take that number from the
            // instrument's own results), and a row of another shape than the instrument writes (the server sends
            // back only what it was sent). One debug line a page tells how many and why the first was, and the
            // download's end how many in all.
            QString unlike;
            if (SampleInfoAccess::isNumberedKey(model.m_key, Clock::instance()->now().date()))
                unlike = QStringLiteral("its key is a number of a day the instrument numbers itself");
            else if (!SampleInfoAccess::hasOwnShape(model, &unlike))
                unlike.prepend(QStringLiteral("not a row the instrument writes: "));
            if (!unlike.isEmpty()) {
                if (skipped++ == 0)
                    firstSkipped = QStringLiteral("%1 (%2)").arg(forLog(model.m_key), unlike);
                continue;
            }
            // A download takes no more than the instrument keeps, counting what it holds already, and never makes
            // room: the instrument's own results stay.
            if (held < 0 && (held = SampleInfoAccess::heldRows()) < 0) {
                qCDebug(lcNetwork) << "sample download: the rows held could not be counted; stopped with"
                                   << m_sampleDownloadStored << "rows stored";
                endDownloadUnstored(res, dbStoreDataErr);
                return 1;
            }
            if (held >= SampleInfoAccess::ModelMax) {
                qCDebug(lcNetwork).noquote()
                    << QStringLiteral("sample download: the table holds %1 rows, the most the instrument keeps; "
                                      "stopped with %2 rows stored")
                           .arg(held)
                           .arg(m_sampleDownloadStored);
                endDownloadUnstored(res, dbStoreFullErr);
                return 1;
            }
            // A row that could not be stored ends the download: the rows after it would meet the same store (a
            // full disk), and the user must not read a download as complete.
            if (!m_sampleAccess->insertModel(&model)) {
                qCDebug(lcNetwork).noquote()
                    << QStringLiteral("sample download: the row %1 could not be stored (%2); stopped with %3 rows stored")
                           .arg(forLog(model.m_key), SampleInfoAccess::lastFailureHere())
                           .arg(m_sampleDownloadStored);
                endDownloadUnstored(res, dbStoreDataErr);
                return 1;
            }
            ++held;
            ++m_sampleDownloadStored;
        }
    }

    m_sampleDownloadNotTaken += skipped;
    const qint64 start = m_sampleDownloadStartId;
    const qint64 total = m_sampleDownloadNum;
    if (start + DownloadPageSize >= total) {
        qCDebug(lcNetwork) << "sample download: done," << m_sampleDownloadStored << "rows stored,"
                           << m_sampleDownloadNotTaken << "not taken";
        // "下載成功" only when every row was stored or held already.
        if (m_sampleDownloadNotTaken > 0 && res) {
            const int cmd = res->cmd;
            deleteHttpRequestRes(res);
            emit signal_sendHttpEvent(cmd, QVariantList{int(dbRowsNotTakenErr),
                                                        tr("下載完成：%1條數據未儲存，已儲存%2條。")
                                                            .arg(m_sampleDownloadNotTaken)
                                                            .arg(m_sampleDownloadStored)});
            return 1;
        }
        sendResultInfo(0, res);
        return 1;
    }
    if (!res) {
        sendResultInfo(0, res);
        return 1;
    }
    emit signal_sendHttpEvent(Http_sampleDownloadProgress, int(start * 100 / total));
    m_sampleDownloadStartId = int(start + DownloadPageSize);
    setBody(getSampleDownloadBody(m_sampleDownloadStartId, DownloadPageSize, m_sampleDownloadDate), res);
    deleteLaterNetReply(res);
    postRequest(res);
    return 1;
}

void HttpFun::endDownloadUnstored(HttpFunRes *res, int code)
{
    if (!res) {
        qCDebug(lcNetwork) << "endDownloadUnstored" << NoRecord;
        return;
    }
    const QString text = code == dbStoreFullErr
                             ? tr("下載失敗：儀器最多保存%1條數據，已儲存%2條。")
                                   .arg(SampleInfoAccess::ModelMax)
                                   .arg(m_sampleDownloadStored)
                             : tr("下載失敗：數據無法儲存，已儲存%1條。").arg(m_sampleDownloadStored);
    const int cmd = res->cmd;
    deleteHttpRequestRes(res);
    emit signal_sendHttpEvent(cmd, QVariantList{code, text});
}

// --- software package ---

QByteArray HttpFun::getUpgradePackageInfoDownloadBody() const
{
    Json::Value body(Json::objectValue);
    body["cmd"] = "download_data";
    body["data_type"] = "upgrade_package_info";
    body["device_serial"] = m_deviceSerial.toStdString();
    body["project"] = "JU87_ZX_YT";
    return ServerJson::compact(body);
}

int HttpFun::UpgradePackageInfoDownloadDataParseDeal(const QByteArray &answer, HttpFunRes *res)
{
    Json::Value root;
    if (!ServerJson::parse(answer, &root)) {
        qCDebug(lcNetwork) << "noVersionUpdateErr: answer is not JSON";
        retryOrFinish(res, noVersionUpdateErr);
        return 1;
    }
    if (ServerJson::isServerCommandError(root)) {
        qCDebug(lcNetwork) << "serverParseCmdErr";
        retryOrFinish(res, serverParseCmdErr);
        return 1;
    }
    const auto ack = ServerJson::stringMember(root, "ack");
    const auto dataType = ServerJson::stringMember(root, "data_type");
    const auto serial = ServerJson::stringMember(root, "device_serial");
    const Json::Value *package = memberOf(root, "upgrade_package_info");
    if (!ack || !dataType || !serial || !package || !package->isObject()
        || !ServerJson::contains(ack, QStringLiteral("download_data"))
        || !ServerJson::contains(dataType, QStringLiteral("upgrade_package_info"))
        || !ServerJson::contains(serial, m_deviceSerial)) {
        qCDebug(lcNetwork) << "clientRecvDataErr";
        retryOrFinish(res, clientRecvDataErr);
        return 1;
    }
    QStringList values;
    for (const QString &key : UpgradeInfo::recordKeys()) {
        const auto value = ServerJson::stringMember(*package, key.toLatin1().constData());
        if (!value) {
            qCDebug(lcNetwork) << "clientParseDataErr" << key;
            retryOrFinish(res, clientParseDataErr);
            return 1;
        }
        values << *value;
    }
    const QString version = values.at(0);
    const QString project = values.at(2);
    if (!project.contains(QLatin1String("JU87_ZX_YT"), Qt::CaseSensitive)) {
        qCDebug(lcNetwork) << "noVersionUpdateErr: project" << forLog(project);
        retryOrFinish(res, noVersionUpdateErr);
        return 1;
    }
    // Both texts lose their first character, whatever it is ("V1.1.2.7" is read as 1.1.2.7).
    if (!VersionNumber::isNewer(version.mid(1), Common::getSoftwareVer().mid(1))) {
        qCDebug(lcNetwork) << "softwareLatestErr" << forLog(version) << Common::getSoftwareVer();
        sendResultInfo(softwareLatestErr, res);
        return 1;
    }
    UpgradeInfo::GetInstance()->setUpdatePackageInfo(0, values);
    sendResultInfo(0, res);
    return 1;
}

QString HttpFun::otaFilePath() { return Paths::app(QStringLiteral("update.tar")); }

quint64 HttpFun::otaFreeSpaceBound()
{
    FileSystemStats stats;
    if (!FileSystemStats::query(Paths::appDir(), stats))
        return 0;
    const quint64 available = stats.blockSize * stats.blocksAvailable;
    return available > PackageSpareBytes ? available - PackageSpareBytes : 0;
}

void HttpFun::reopenOtaFileEmpty()
{
    m_otaFile.close();
    QFile::remove(otaFilePath());
    m_otaFile.setFileName(otaFilePath());
    // Not checked: a package that could not be written fails its digest at the end.
    m_otaFile.open(QIODevice::WriteOnly | QIODevice::Truncate);
    m_otaRecvSize = 0;
}

void HttpFun::startOtaDownload(HttpFunRes *res)
{
    qCDebug(lcNetwork) << "Cmd_DownloadOtaFile";
    // A download that command 48 dropped left the file open and partly written: it starts again empty.
    reopenOtaFileEmpty();
    UpgradeInfo *info = UpgradeInfo::GetInstance();
    m_otaFileSize = info->getUpdatePackageFileSizeInfo(0);
    m_otaBound = otaFreeSpaceBound();
    if (m_otaFileSize > 0)
        m_otaBound = std::min(m_otaBound, m_otaFileSize);

    // One value per key: a value from the server's answer holding "&", "#" or "%" must neither add keys nor cut
    // the query short. "%" is written out first, since the query takes "%" plus two hex digits as a byte.
    const auto escaped = [](QString value) { return value.replace(QLatin1Char('%'), QLatin1String("%25")); };
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("project"), escaped(info->getUpdatePackageProjectInfo(0)));
    query.addQueryItem(QStringLiteral("property"), escaped(info->getUpdatePackagePropertyInfo(0)));
    query.addQueryItem(QStringLiteral("version"), escaped(info->getUpdatePackageVerInfo(0)));
    query.addQueryItem(QStringLiteral("device_serial"), escaped(m_deviceSerial));
    QUrl url(QStringLiteral("http://%1:%2/package/download").arg(m_host, m_port));
    url.setQuery(query);
    res->request->setUrl(url);
    getRequest(res);
}

void HttpFun::slot_getFileReadyRead()
{
    HttpFunRes *res = findHttpRequestResByReply(qobject_cast<QNetworkReply *>(sender()));
    if (!res) {
        qCDebug(lcNetwork) << NoRecord;
        return;
    }
    if (refuseRedirect(res))
        return;
    // The 60 s count from the last chunk, not from the start of the download.
    res->timer->start(RequestTimeoutMs);
    if (!takePackageBytes(res))
        return;

    if (m_otaFileSize > 0) {
        const quint64 percent = m_otaRecvSize * 100 / m_otaFileSize;
        // The chunk that completes the package is told by event 46, not by a progress of 100.
        if (percent != 100)
            emit signal_sendHttpEvent(Http_otaDownloadProgress, QVariant::fromValue<quint64>(percent));
    }
}

bool HttpFun::takePackageBytes(HttpFunRes *res)
{
    const QByteArray bytes = res->reply->readAll();
    if (m_otaRecvSize + quint64(bytes.size()) > m_otaBound) {
        endPastBound(res, m_otaBound, "package");
        return false;
    }
    m_otaFile.write(bytes);
    // Each chunk reaches the file as it comes, so a dropped download leaves what it had.
    m_otaFile.flush();
    m_otaRecvSize += quint64(bytes.size());
    return true;
}

void HttpFun::slot_getFileFinished()
{
    qCDebug(lcNetwork) << "slot_getFileFinished";
    HttpFunRes *res = stopSendersRecord(findHttpRequestResByReply(qobject_cast<QNetworkReply *>(sender())));
    if (!res || refuseRedirect(res))
        return;
    // What is still unread when the answer ends goes through the same bound as every chunk.
    if (res->reply->bytesAvailable() > 0 && !takePackageBytes(res))
        return;
    sendResultInfo(0, res);
}

int HttpFun::finishOtaDownload(int code)
{
    m_otaFile.flush();
    m_otaFile.close();
    if (code != 0) {
        QFile::remove(otaFilePath());
        return code;
    }
    const QString expected = UpgradeInfo::GetInstance()->getUpdatePackageMd5Info(0);
    const QString actual = getFileMd5(otaFilePath());
    qCDebug(lcNetwork).noquote() << "info" << QStringLiteral("\"%1\"").arg(expected);
    qCDebug(lcNetwork).noquote() << "down" << QStringLiteral("\"%1\"").arg(actual);
    // A file that cannot be read has no digest: an empty digest in the record must not pass it.
    if (!actual.isEmpty() && actual == expected) {
        qCDebug(lcNetwork) << "m_otaFileSize" << m_otaFileSize << "m_otaRecvSize" << m_otaRecvSize;
        if (m_otaFileSize == m_otaRecvSize)
            return 0;
    }
    QFile::remove(otaFilePath());
    return downloadFileLenErr;
}

QString HttpFun::getFileMd5(const QString &path) { return FileDigest::sha1Hex(path); }
