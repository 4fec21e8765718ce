#pragma once

#include "core/LanguageSettings.h"

#include <QCoreApplication>
#include <QString>
#include <QTranslator>

class DbManage;
class MainWindow;
class SampleCountAhead;

// The translator of the user's language: loaded at start-up, reloaded by the language setting.
extern QTranslator g_curTranslator;


// Brings the application up in its fixed order on the application object that the entry point made, then runs the
// event loop. Each step is a member of its own so that tests can run them one at a time; exec() runs them all.
class Startup
{
    Q_DECLARE_TR_FUNCTIONS(Startup)
public:
    Startup();
    // Waits for the counting ahead, then destroys the main window and the database manager.
    ~Startup();
    Startup(const Startup &) = delete;
    Startup &operator=(const Startup &) = delete;

    // The process: secureBoard(), then the application object from the command line, exec() and its status.
    static int main(int argc, char *argv[]);

    // What comes before the application object: the fatal-signal report, and then at once the board's outputs in
    // their safe state, before the debug log is first opened and before anything else touches a file (a program
    // killed in a run left the heaters on, and each step in between keeps them on longer). The lines of these steps
    // wait in memory until the message hook is installed, their last step.
    static void secureBoard();

    // Every step after the application object, in order, then the event loop: the loop's result, or -1 when no
    // database is open (then nothing is shown and the boot splash is left running).
    int exec();

    static LanguageSettings languageSettings(int language);

    // ---- the steps, in the order secureBoard() and exec() run them ----
    // Lines logged from here on wait in memory until installMessageHandler(); the system's own categories are on.
    static void holdLines();
    static void installFatalSignalReport();
    // On a host (VETPCR_HW=sim): the instrument's paced clock, the board tree and the simulated instrument, which
    // stand for the board there: its outputs' files and its SPI devices, with the model that feels whatever a run
    // that did not end left on.
    static void startSimulatedBoard();
    // Every output of the board in its safe state, the heaters off, before anything else drives it; the heaters'
    // files kept open for the fatal-signal report, which turns them off too.
    static void makeOutputsSafe();
    // The message hook: every line from here on goes to the debug log, and the lines held until now first.
    static void installMessageHandler();
    // Qt 6 reads every source text as UTF-8: nothing is left to choose.
    static void setTextCodec() {}
    static void hideCursor();
    // On a host: the simulated instrument handed to the application object, the simulated second controller and
    // printers.
    static void startSimulatedPeers();
    // Font family and translation file of the stored language, the 10-point application font, the icon font.
    static void applyLanguage();
    // A clear of the instrument's data cut short by a power cut: finished before anything opens or restores a
    // database, or puts one back (DbManage::finishInterruptedClear()).
    static void finishInterruptedClear();
    // An upgrade's installation cut short by a power cut: first what an upgrade left staged or unpacked removed for
    // the room, then its database back in place, its half-swapped files completed or dropped, its record written,
    // before anything opens the database (upgrade/InstallRecovery.h).
    static void settleInterruptedInstall();
    // Opens the database and creates the missing tables, then removes a copy left by an import cut short; false
    // when no database is open, unless the medium refused the reads of the file (it stays as it is, the program goes
    // on without it and says so).
    bool openDatabase();
    static void configureInputPanel();
    // Tells the boot splash to quit.
    static void stopPsplash();
    // Hands over to the root-file-system updater when its flag is set.
    static void checkRootfsUpdate();
    static void handOverToRootfsUpdater();
    // The instrument object with its drivers, and the outputs the program exports itself.
    static void prepareInstrument();
    // Screens and dialogs, the notice box behind the lower layers, the main window with its first screen.
    void showMainWindow();
    static void flashInputPanel();
    // Once the main window's first screen has been painted, the history's run count and the sample ids are worked
    // out on a thread of their own (SampleCountAhead), so that the history screen finds them ready. Not before:
    // the thread holds the database lock while it counts, and the first screen reads the database too.
    void countAheadAfterFirstPaint();
    // The notice of a database that was set aside and made anew, or that could not be read and stays as it is;
    // waits until it is confirmed.
    void noticeRecreatedDatabase();

    int openResult() const { return m_openResult; }
    DbManage *dbManage() const { return m_dbManage; }
    MainWindow *mainWindow() const { return m_mainWindow; }

private:
    DbManage *m_dbManage = nullptr;
    MainWindow *m_mainWindow = nullptr;
    SampleCountAhead *m_countAhead = nullptr;
    int m_openResult = -1;
};
