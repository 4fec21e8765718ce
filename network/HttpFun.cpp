#include "HttpFun.h"

#include "ServerJson.h"
#include "core/SystemConfig.h"
#include "platform/Clock.h"
#include "ui/CommandEventTypes.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QUrl>
#include <atomic>

namespace {
std::atomic<HttpFun *> g_instance{nullptr};

const int RequestTimeoutMs = 60000;
const int MaxResends = 2;

// The client's own result codes.
enum HttpResult : int {
    serverParseCmdErr = 1000,
    serverRecvDataLenErr = 1001,
    serverClearDataErr = 1002,
    clientParseDataErr = 1003,
    clientRecvDataErr = 1004,
    clientRecvDataLenErr = 1005,
    clientRequestTimeoutErr = 1006,
};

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
        qDebug() << code << row.debugText;
        const QString text = tr(row.text);
        return row.alone ? text : prefix + text;
    }
    return prefix;
}

QList<HttpFun::Request> HttpFun::receivedForTests() const
{
    QMutexLocker locker(&m_lock);
    return m_received;
}

QList<HttpFun::Request> HttpFun::pendingForTests() const
{
    QMutexLocker locker(&m_lock);
    QList<Request> pending;
    for (const HttpFunRes *res : m_HttpRequestList)
        pending << Request{res->cmd, QVariant(), nullptr};
    return pending;
}

// --- dispatch ---

void HttpFun::slot_sendHttpRequest(int cmd, QVariant value)
{
    {
        QMutexLocker locker(&m_lock);
        m_received.append(Request{cmd, value, QThread::currentThread()});
    }
    qDebug() << "slot_sendHttpRequest" << cmd;
    if (!m_netManager)
        m_netManager = new QNetworkAccessManager;
    if (!isServerCommand(cmd)) {
        qDebug() << "slot_sendHttpRequest unknown command" << cmd;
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
        qDebug() << "Cmd_pingServer";
        sendPost(res, QStringLiteral("/operation/ping"), getPingBody());
        break;
    case Cmd_clearServerSample:
        qDebug() << "Cmd_clearServerSample";
        sendPost(res, QStringLiteral("/sample/sample_delete"), getClearServerSampleBody());
        break;
    case Cmd_StopCurrRequest:
        qDebug() << "Cmd_StopCurrRequest deleteAllTimelinessHttpRequestRes";
        deleteAllTimelinessHttpRequestRes();
        break;
    default:
        // Sample upload and download and the software package are not served yet: the record waits, unsent,
        // until command 48 drops it (single-sample uploads stay).
        qDebug() << "HttpFun: request" << cmd << "taken, not sent";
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
    qDebug() << "add m_HttpRequestList size " << size;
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
    qDebug() << request->url();
    qDebug().noquote() << QStringLiteral("\"%1\"").arg(QString::fromUtf8(res->body));
    res->reply = m_netManager->post(*request, res->body);
    res->timer->start(RequestTimeoutMs);
    connect(res->reply, &QNetworkReply::finished, this, &HttpFun::slot_requestFinished);
    connect(res->reply, &QNetworkReply::errorOccurred, this, &HttpFun::slot_getSeverErr);
}

void HttpFun::getRequest(HttpFunRes *res)
{
    res->isPost = 0;
    qDebug() << res->request->url();
    res->reply = m_netManager->get(*res->request);
    res->timer->start(RequestTimeoutMs);
    connect(res->reply, &QNetworkReply::finished, this, &HttpFun::slot_getFileFinished);
    connect(res->reply, &QNetworkReply::readyRead, this, &HttpFun::slot_getFileReadyRead);
    connect(res->reply, &QNetworkReply::errorOccurred, this, &HttpFun::slot_getSeverErr);
}

void HttpFun::deleteLaterNetReply(HttpFunRes *res)
{
    if (!res || !res->reply)
        return;
    QNetworkReply *reply = res->reply;
    res->reply = nullptr;
    // Cut first, so that closing an unfinished reply calls nothing here any more.
    disconnect(reply, nullptr, this, nullptr);
    reply->close();
    reply->deleteLater();
}

void HttpFun::retryOrFinish(HttpFunRes *res, int finalCode)
{
    if (!res) {
        qDebug() << "retryOrFinish" << NoRecord;
        return;
    }
    if (res->retryCount < MaxResends) {
        ++res->retryCount;
        deleteLaterNetReply(res);
        if (res->isPost)
            postRequest(res);
        else
            getRequest(res);
        return;
    }
    sendResultInfo(finalCode, res);
}

// --- answers ---

HttpFunRes *HttpFun::stopSendersRecord(HttpFunRes *res)
{
    if (!res) {
        qDebug() << NoRecord;
        return nullptr;
    }
    res->timer->stop();
    return res;
}

void HttpFun::slot_requestTimeout()
{
    qDebug() << "请求超时";
    HttpFunRes *res = stopSendersRecord(findHttpRequestResByTimer(qobject_cast<ClockTimer *>(sender())));
    if (!res)
        return;
    retryOrFinish(res, clientRequestTimeoutErr);
}

void HttpFun::slot_getSeverErr(QNetworkReply::NetworkError code)
{
    qDebug() << "错误" << code;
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
    qDebug() << "slot_requestFinished";
    HttpFunRes *res = stopSendersRecord(findHttpRequestResByReply(qobject_cast<QNetworkReply *>(sender())));
    if (!res)
        return;
    const QByteArray bytes = res->reply->readAll();
    bool ok = false;
    int headLength = res->reply->rawHeader("Content-Length").trimmed().toInt(&ok, 10);
    if (!ok)
        headLength = 0;
    qDebug() << "head long" << headLength;
    qDebug() << "recv long" << bytes.size();
    const QString text = QString::fromUtf8(bytes);
    qDebug().noquote() << "resultContent" << QStringLiteral("\"%1\"").arg(text);
    if (headLength == bytes.size())
        emit signal_sendRequestResult(res->cmd, QVariant(text.toUtf8()), QVariant::fromValue(res));
    else
        retryOrFinish(res, clientRecvDataLenErr);
}

void HttpFun::slot_RequestResultDeal(int cmd, QVariant body, QVariant res)
{
    HttpFunRes *record = res.metaType() == QMetaType::fromType<HttpFunRes *>() ? res.value<HttpFunRes *>() : nullptr;
    qDebug() << "slot_RequestResultDeal" << cmd;
    const QString text = QString::fromUtf8(body.toByteArray());
    switch (cmd) {
    case Cmd_pingServer:
        pingDataParseDeal(text, record);
        break;
    case Cmd_clearServerSample:
        clearServerSampleDataParseDeal(text, record);
        break;
    default:
        break;
    }
}

// Package download: its file handling comes with the package record; until then command 46 is never sent.
void HttpFun::slot_getFileReadyRead() { qDebug() << "slot_getFileReadyRead"; }

void HttpFun::slot_getFileFinished() { qDebug() << "slot_getFileFinished"; }

// --- ending ---

void HttpFun::sendResultInfo(int code, HttpFunRes *res)
{
    qDebug() << "sendResultInfo";
    if (!res) {
        qDebug() << "sendResultInfo" << NoRecord;
        return;
    }
    if (res->reply && res->reply->error() != QNetworkReply::NoError)
        code = res->reply->error();
    const int cmd = res->cmd;
    deleteHttpRequestRes(res);
    emit signal_sendHttpEvent(cmd, QVariantList{code, getPrompString(code)});
}

void HttpFun::deleteHttpRequestRes(HttpFunRes *res)
{
    qDebug() << "deleteHttpRequestRes";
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
    qDebug() << "delete m_HttpRequestList size " << size;
    delete res;
}

void HttpFun::deleteAllTimelinessHttpRequestRes()
{
    qDebug() << "deleteAllTimelinessHttpRequestRes";
    const QList<HttpFunRes *> records = m_HttpRequestList;
    for (HttpFunRes *res : records) {
        // A finished run's samples would otherwise never reach the server.
        if (res->cmd == Cmd_singleSampleUpload)
            continue;
        qDebug() << "delete type " << res->cmd;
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

int HttpFun::pingDataParseDeal(const QString &answer, HttpFunRes *res)
{
    Json::Value root;
    // A ping answered by anything at all that is not JSON still shows a server on the line.
    if (!ServerJson::parse(answer.toUtf8(), &root)) {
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

int HttpFun::clearServerSampleDataParseDeal(const QString &answer, HttpFunRes *res)
{
    Json::Value root;
    // Not JSON is not a confirmation: a proxy or portal page would otherwise report the samples as deleted.
    if (!ServerJson::parse(answer.toUtf8(), &root)) {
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
