#pragma once

#include "TestEnv.h"

#include "inputpanel/frmInput2019.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QTest>
#include <QWidget>
#include <memory>

// Gives the offscreen platform the screens of a test executable (its own default is one 800 x 600 screen). Call it
// from initMain(), before the application object exists.
inline void useOffscreenScreens(const QList<QRect> &screens)
{
    QString list;
    for (const QRect &r : screens)
        list += QStringLiteral("%1{\"name\":\"s%2\",\"x\":%3,\"y\":%4,\"width\":%5,\"height\":%6,"
                               "\"logicalDpi\":96,\"logicalBaseDpi\":96,\"dpr\":1}")
                    .arg(list.isEmpty() ? QString() : QStringLiteral(","))
                    .arg(list.count(QLatin1Char('{')))
                    .arg(r.x())
                    .arg(r.y())
                    .arg(r.width())
                    .arg(r.height());
    // The test process has its own temporary folder as app dir; the file lives there.
    const QString path = QDir(qEnvironmentVariable("VETPCR_APP_DIR", QDir::tempPath())).filePath(
        QStringLiteral("offscreen-screens.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("{\"synchronousWindowSystemEvents\":true,\"windowFrameMargins\":false,"
                                  "\"screens\":[%1]}")
                       .arg(list)
                       .toUtf8());
    qputenv("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=%1").arg(path).toLocal8Bit());
}

// A real, active window on the 1024 x 600 screen with a line edit at the top, and whatever other field a test adds.
struct FieldWindow
{
    FieldWindow()
    {
        window.setGeometry(0, 0, 1024, 600);
        line = add<QLineEdit>(QRect(10, 70, 200, 30));
    }
    template <class T> T *add(const QRect &geometry)
    {
        auto *field = new T(&window);
        field->setGeometry(geometry);
        return field;
    }
    void show()
    {
        window.show();
        QApplication::setActiveWindow(&window);
    }

    QWidget window;
    QLineEdit *line = nullptr;
};

// A fresh panel on the stepped clock for each test case, and the look-ups by name the tests share. Names that
// occur twice (the number pad has its own "btnDelete" ... "btnClose") are looked up under their container.
struct PanelFixture
{
    PanelFixture()
    {
        env = std::make_unique<TestEnv>();
        clock = &env->steppedClock();
        panel = frmInput2019::Instance();
    }

    ~PanelFixture()
    {
        env.reset();
    }

    template <class T = QWidget> T *child(const char *name, const char *container = nullptr) const
    {
        QWidget *under = container ? panel->findChild<QWidget *>(QLatin1String(container)) : panel;
        return under ? under->findChild<T *>(QLatin1String(name)) : nullptr;
    }
    QPushButton *key(const char *name, const char *container = nullptr) const
    {
        return child<QPushButton>(name, container);
    }
    QLabel *label(const char *name) const { return child<QLabel>(name); }

    // What start-up does to the panel once the database is open.
    void configureAsStartup(const QString &inputType) const
    {
        panel->hide();
        panel->setFontInfo(QStringLiteral("MicroSoft Yahei"), 25, 22);
        panel->setFixedSize2(650, 300);
        panel->setIconSize(25, 25);
        panel->setTopHeight(60);
        panel->setStyleName(QStringLiteral("brown"));
        panel->setPosition(QStringLiteral("control"));
        panel->setInputType(inputType);
    }

    // Clicks the panel's keys named in a blank-separated list.
    void clickKeys(const QString &names) const
    {
        for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            QPushButton *found = key(name.toLatin1());
            QVERIFY2(found, qPrintable(name));
            QTest::mouseClick(found, Qt::LeftButton);
        }
    }
    // The candidate labels of one kind ("labCh", "labCn", "labMore"), in their order.
    QList<QLabel *> candidateLabels(const char *kind) const
    {
        QList<QLabel *> found;
        for (QLabel *lab : panel->findChildren<QLabel *>())
            if (lab->property(kind).toBool())
                found << lab;
        return found;
    }

    // A file of the panel's under the app dir, where it reads its dictionaries, word lists and zhuyin table.
    void writeAppFile(const QString &name, const QByteArray &bytes) const
    {
        QFile file(env->app(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    // The engine's system dictionary, as Debian ships it.
    static QByteArray systemDictionary()
    {
        QFile file(QStringLiteral(VETPCR_PINYIN_DICT));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void installDictionary() const { writeAppFile(QStringLiteral("dict_pinyin.dat"), systemDictionary()); }

    std::unique_ptr<TestEnv> env;
    SteppedClock *clock = nullptr;
    frmInput2019 *panel = nullptr;
};
