#pragma once

// A main window on a fresh app dir and sys root, with recording screens and a recording dialog in place of the
// screens whose reactions the tests watch. Every other number keeps the framework's stand-in.

#include "TestAccess.h"
#include "TestEnv.h"
#include "tests/network/HttpPeer.h"

#include "core/SystemConfig.h"
#include "datastore/DbConnection.h"
#include "datastore/LogInfoAccess.h"
#include "datastore/LogOpt.h"
#include "inputpanel/frmInput2019.h"
#include "instrument/Beep.h"
#include "network/HttpFun.h"
#include "platform/Paths.h"
#include "shell/MainWindow.h"
#include "shell/ScreenRegistration.h"
#include "ui/DialogWidgetFactory.h"
#include "ui/FunWidgetFactory.h"
#include "ui/ModalAnswerer.h"
#include "ui/PlaceholderScreens.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QThread>
#include <QToolButton>
#include <QWidget>
#include <QtTest>
#include <memory>

// A screen that records what the window asks of it.
class ProbeScreen : public IFunWidget
{
public:
    ProbeScreen(int type, const QString &title) : m_type(type), m_title(title) {}

    void initWidget() override { ++initCount; }
    QString getNameStr() override { return m_title; }
    void updateWidget(QVariant value) override { updates << value; }
    bool isQuit(bool byBack) override
    {
        quitAsks << byBack;
        return quitAnswer;
    }
    void quit() override
    {
        ++quitCount;
        IFunWidget::quit();
    }
    void serialEventHandle(int event, QVariant value) override { events << qMakePair(event, value); }
    void isDoneTask(bool done) override { doneTasks << done; }
    void httpRequestEvent(int event, QVariant value) override { httpEvents << qMakePair(event, value); }

    // The probe of a number, made on first use (kept hidden between visits).
    static ProbeScreen *of(int type)
    {
        QPointer<ProbeScreen> &probe = probes()[type];
        if (!probe)
            probe = new ProbeScreen(type, titleOf(type));
        return probe;
    }
    static void deleteAll()
    {
        for (const QPointer<ProbeScreen> &p : std::as_const(probes()))
            delete p.data();
        probes().clear();
    }
    static QString titleOf(int type)
    {
        switch (type) {
        case WGT_MEASURE: return QStringLiteral("實驗");
        case WGT_REVIEW: return QStringLiteral("      歷史記錄");
        default: return QString();
        }
    }
    static QHash<int, QPointer<ProbeScreen>> &probes()
    {
        static QHash<int, QPointer<ProbeScreen>> all;
        return all;
    }

    int m_type;
    QString m_title;
    bool quitAnswer = true;
    int initCount = 0;
    int quitCount = 0;
    QList<bool> quitAsks;
    QVariantList updates;
    QList<bool> doneTasks;
    QList<QPair<int, QVariant>> events;
    QList<QPair<int, QVariant>> httpEvents;
};

// A dialog that records its payload and events and answers the back button as told.
class ProbeDialog : public IDialogWidget
{
public:
    explicit ProbeDialog(QWidget *parent = nullptr) : IDialogWidget(parent) { last() = this; }
    void updateDialog(QVariant value) override { payload = value; }
    int getBackType() override { return nextBackType(); }
    void serialEventHandle(int event, QVariant value) override { events << qMakePair(event, value); }

    static QPointer<ProbeDialog> &last()
    {
        static QPointer<ProbeDialog> dialog;
        return dialog;
    }
    static int &nextBackType()
    {
        static int type = DLG_EVENT_CLOSE;
        return type;
    }

    QVariant payload;
    QList<QPair<int, QVariant>> events;
};

// Screens with probes: main menu, measurement, history and the report settings (which nothing else reaches).
inline const QList<int> &probedScreens()
{
    static const QList<int> types = {IFunWidget::WGT_MAINMENU, IFunWidget::WGT_MEASURE, IFunWidget::WGT_REVIEW,
                                     IFunWidget::WGT_REPORT_SET};
    return types;
}

inline QStringList &capturedDebug()
{
    static QStringList lines;
    return lines;
}

// Only the GUI thread's lines are kept: the workers log on their own threads while the tests read the list.
inline void captureDebug(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (type == QtDebugMsg && QThread::currentThread() == qApp->thread())
        capturedDebug() << msg;
}

class MainWindowFixture
{
public:
    MainWindowFixture()
    {
        env = std::make_unique<TestEnv>();
        // The start-up's command 43 and every other server request stay on this host: they meet a port that takes
        // them and never answers, so that no server event reaches a screen unless the test sends it.
        SystemConfig::GetInstance()->setServerAddress(QStringLiteral("127.0.0.1"), QString::number(serverPort.port()));
        env->commands().clear();   // the setting's flush is no part of what the tests watch
        QDir().mkpath(Paths::sys(QStringLiteral("/dev")));
        QDir().mkpath(Paths::sys(QStringLiteral("/sys/class/backlight/backlight.9")));
        touch(Paths::sys(QStringLiteral("/sys/class/backlight/backlight.9/brightness")));

        DbConnection::setDatabaseFile(env->app(QStringLiteral("AppDatabase.db")), QString());
        LogInfoAccess::resetRowCount();
        LogInfoAccess().createTable();

        // The program's own registrations first, so that the probes replace whatever it enters for their numbers.
        registerScreensAndDialogs();
        for (int type : probedScreens())
            FunWidgetFactory::registerWidget(
                IFunWidget::WidgetType(type), [type] { return static_cast<IFunWidget *>(ProbeScreen::of(type)); },
                FunWidgetFactory::Lifetime::Hidden);
        DialogWidgetFactory::registerDialog(IDialogWidget::DLG_SAMPLE_REPORT,
                                            [] { return static_cast<IDialogWidget *>(new ProbeDialog); });
        ProbeDialog::nextBackType() = IDialogWidget::DLG_EVENT_CLOSE;

        capturedDebug().clear();
        qInstallMessageHandler(captureDebug);
    }

    ~MainWindowFixture()
    {
        qInstallMessageHandler(nullptr);
        ModalAnswerer::clear();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ProbeScreen::deleteAll();
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        env.reset();
    }

    // Makes the window as the entry point does: constructed, then the application's event filter.
    MainWindow *make()
    {
        window = new MainWindow;
        qApp->installEventFilter(window);
        return window;
    }
    MainWindow *makeAndRun()
    {
        make();
        window->run();
        return window;
    }

    template <class W = QWidget>
    W *child(const char *name) const
    {
        return window->findChild<W *>(QLatin1String(name));
    }
    QToolButton *button(const char *name) const { return child<QToolButton>(name); }
    QLabel *label(const char *name) const { return child<QLabel>(name); }

    // A screen asks for another, as its own buttons do.
    void request(int widget, const QVariant &value = QVariant(-1))
    {
        emit window->currentFunWidget()->switchFunctionWidget(widget, value);
    }
    void goBack() { button("backBtn")->click(); }
    // Types a code into the password gate on display and confirms it, as the user does.
    void enterCode(const QString &code)
    {
        IFunWidget *gate = window->currentFunWidget();
        QTest::keyClicks(gate->findChild<QLineEdit *>(QStringLiteral("nu_lineEdit")), code);
        QTest::mouseClick(gate->findChild<QToolButton *>(QStringLiteral("okBtn")), Qt::LeftButton);
    }
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // A USB stick comes or goes as the system makes or removes its device node; a window made already hears of it
    // as from its watcher.
    void setStick(bool present)
    {
        const QString node = Paths::sys(QStringLiteral("/dev/udisk11110"));
        if (present)
            touch(node);
        else
            QFile::remove(node);
        if (window)
            window->fileChangedSlot(Paths::sys(QStringLiteral("/dev/")));
    }

    // The command numbers the HTTP client has taken so far (they reach it queued, on its own thread).
    QList<int> httpRequests() const
    {
        QList<int> numbers;
        for (const HttpFun::Request &r : TestAccess::received(*window->httpFun()))
            numbers << r.cmd;
        return numbers;
    }

    // The operation-log ids, oldest first.
    static QList<int> logIds()
    {
        LogInfoAccess access;
        access.getModel();
        QList<int> ids;
        for (const LogInfoModel *m : std::as_const(access.m_logModelList))
            ids.prepend(m->m_id);
        return ids;
    }

    static void touch(const QString &path)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    static QString iconSheet(const char *picture)
    {
        return QStringLiteral("QLabel{background-repeat: no-repeat;background-position: center;background-image: url(%1);}")
            .arg(QLatin1String(picture));
    }

    HeldPort serverPort{HeldPort::Silent};
    std::unique_ptr<TestEnv> env;
    MainWindow *window = nullptr;
};
