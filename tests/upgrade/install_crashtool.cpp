// The child process of the installation's power-cut tests:
//
//   install_crashtool <app dir> <sys root> <step> [fill]
//       Opens the store as start-up does, then installs the package "update.tar" of the app dir through the device
//       information screen, with a power cut (SIGKILL) at the given step (0: never); writes "S <n> <what>" before
//       every step and "D" when the installation ran to its end. With "fill", the root file system's unpack fills
//       its medium and fails (InstallCutRig::PartitionRunner::fillOnUnpack).

#include "InstallCutRig.h"
#include "TestAccess.h"

#include "tests/datastore/DataSafetyRig.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "ui/ModalAnswerer.h"
#include "ui/MessageDialog.h"
#include "upgrade/PackageInstaller.h"
#include "ManualClock.h"

#include <QDialog>

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList a = app.arguments().mid(1);
    if (a.size() < 3)
        return 2;
    Paths::setAppDir(a[0]);
    Paths::setSysRoot(a[1]);
    // A SIGKILL keeps what the kernel already holds, so the flushes only cost time here.
    TestAccess::setRealSync(false);
    static ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 1, 0)));
    Clock::setInstance(&clock);
    static InstallCutRig::PartitionRunner runner;
    runner.fillOnUnpack = a.value(3) == QLatin1String("fill");
    CommandRunner::setInstance(&runner);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});

    // A notice would wait for a press that never comes: the installation's end is then a failure ("N").
    ModalAnswerer::install([](QDialog *box) {
        const QByteArray failed = "N\n";
        (void)::write(STDOUT_FILENO, failed.constData(), 2);
        box->reject();
    });
    auto dbm = DataSafetyRig::startStore();
    if (!dbm->isOpen())
        return 3;
    // The installer in this thread, with the notice shown as the screen shows it.
    PackageInstaller installer;
    QObject::connect(&installer, &PackageInstaller::notice, [](const QString &text) {
        (new MessageDialog(text, MsgStyle_Notice, true, QString(), nullptr))->exec();
    });
    InstallCutRig::cutPowerAtStep(a[2].toLong());
    installer.run();
    InstallCutRig::stopCounting();
    const QByteArray done = "D\n";
    return ::write(STDOUT_FILENO, done.constData(), 2) == 2 ? 0 : 5;
}
