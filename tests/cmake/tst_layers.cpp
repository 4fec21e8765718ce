/*
 * Runs CMake as a child process and judges each run by its exit code and by the text it printed.
 * The checker script gets the build's own facts, those facts with one change appended, or the
 * facts of a small generated source tree; the last group configures a throwaway project instead. A
 * case that expects a refusal wants both a failing exit code and the exact offence, so a run that
 * fails for some other reason does not pass. The paths come from macros that must be string
 * literals, since they are joined to other literals at compile time.
 */
#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
struct Run
{
    // Stays -1 when CMake did not start, timed out or crashed. That value meets neither the == 0
    // nor the > 0 the tests ask for, so such a run fails whatever the case expects.
    int exitCode = -1;
    QString output;   // standard output and error together
};

Run runCMake(const QStringList &arguments)
{
    QProcess cmake;
    // CMake prints its errors to standard error, and readAll() below reads only the standard
    // output channel, so the two are merged.
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(QStringLiteral(CMAKE_PROGRAM), arguments);
    Run run;
    // Also false when the program could not be started. After two minutes the wait ends, and the
    // QProcess destructor kills a child that is still running.
    if (!cmake.waitForFinished(120000))
        return run;
    // exitCode() means something only after a normal exit.
    run.exitCode = cmake.exitStatus() == QProcess::NormalExit ? cmake.exitCode() : -1;
    run.output = QString::fromUtf8(cmake.readAll());
    return run;
}

QString checker() { return QStringLiteral(VETPCR_SOURCE_DIR "/cmake/CheckLayers.cmake"); }

// The check over this build's facts, with a change to the facts appended: the links as the build has them, plus
// the one offence (or allowed link) a case adds.
Run checkWith(const QByteArray &change)
{
    // The directory is deleted on return, which is late enough because runCMake() waits for the
    // child to end.
    QTemporaryDir dir;
    QFile real(QStringLiteral(LAYER_FACTS));
    if (!real.open(QIODevice::ReadOnly))
        return Run();
    const QString facts = dir.filePath(QStringLiteral("facts.cmake"));
    QFile changed(facts);
    if (!changed.open(QIODevice::WriteOnly))
        return Run();
    // Appended last, so a set() in the change overrides the build's value and a list(APPEND)
    // extends the build's list. The leading newline keeps the change off the last line of the
    // facts.
    changed.write(real.readAll() + '\n' + change + '\n');
    // Closing flushes the text to disk before CMake reads it.
    changed.close();
    // The definition has to come before -P, or the script would not see FACTS.
    return runCMake({QStringLiteral("-DFACTS=") + facts, QStringLiteral("-P"), checker()});
}
} // namespace

// The layers are read from CMake's own targets (cmake/Vetpcr.cmake writes them, cmake/CheckLayers.cmake judges
// them); these cases hold the judge to the rules and the build to the judge.
class TestLayers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void thisBuildKeepsItsLayers()
    {
        QFile facts(QStringLiteral(LAYER_FACTS));
        QVERIFY(facts.open(QIODevice::ReadOnly));
        const QByteArray text = facts.readAll();
        // Two known entries show that the facts really carry layers before the checker's verdict
        // on them is relied on.
        QVERIFY(text.contains("set(VETPCR_LAYER_vetpcr_ui \"ui\")"));
        QVERIFY(text.contains("set(VETPCR_LAYER_vetpcr_shell \"shell\")"));

        const Run run = runCMake({QStringLiteral("-DFACTS=" LAYER_FACTS), QStringLiteral("-P"), checker()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    }

    // Qt Test calls this before links() and runs that once per row. A row appends one change to
    // the real facts, so the rows depend on the build having the targets they name.
    void links_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::addColumn<QString>("offence");   // empty: the change is allowed

        QTest::newRow("ui links a subsystem") << QByteArray("list(APPEND VETPCR_LINKS_vetpcr_ui vetpcr_network)")
                                              << "vetpcr_ui (ui) links vetpcr_network (subsystem)";
        QTest::newRow("ui links the shell") << QByteArray("list(APPEND VETPCR_LINKS_vetpcr_ui vetpcr_shell)")
                                            << "vetpcr_ui (ui) links vetpcr_shell: only the application";
        QTest::newRow("data store links ui") << QByteArray("list(APPEND VETPCR_LINKS_vetpcr_datastore vetpcr_ui)")
                                             << "vetpcr_datastore (datastore) links vetpcr_ui (ui)";
        QTest::newRow("subsystem links the shell")
            << QByteArray("list(APPEND VETPCR_LINKS_vetpcr_settings vetpcr_shell)")
            << "vetpcr_settings (subsystem) links vetpcr_shell: only the application";
        QTest::newRow("library links test support")
            << QByteArray("list(APPEND VETPCR_LINKS_vetpcr_core vetpcr_testsupport)")
            << "vetpcr_core (core) links vetpcr_testsupport (test)";
        // A target exists for the checker once it is in VETPCR_TARGETS. This one gets links but no
        // VETPCR_LAYER entry, and the missing layer is what must be reported, not the link to the
        // ui.
        QTest::newRow("new library states no layer")
            << QByteArray("list(APPEND VETPCR_TARGETS vetpcr_probe)\nset(VETPCR_LINKS_vetpcr_probe vetpcr_ui)")
            << "vetpcr_probe states no layer";
        QTest::newRow("program without layer links the shell")
            << QByteArray("list(APPEND VETPCR_TARGETS tool)\nset(VETPCR_LINKS_tool \"Qt6::Core;vetpcr_shell\")")
            << "tool states no layer";
        // set() replaces the layer the build gave this library, where the rows above only add.
        QTest::newRow("unknown layer") << QByteArray("set(VETPCR_LAYER_vetpcr_results report)")
                                       << "vetpcr_results states the unknown layer 'report'";

        // A simulation target for the next two rows, which differ only in who links it: the
        // subsystem is refused, the shell is allowed. The closing newline lets each row's own
        // command start on a new line.
        const QByteArray sim("list(APPEND VETPCR_TARGETS vetpcr_sim)\nset(VETPCR_LAYER_vetpcr_sim sim)\n"
                             "set(VETPCR_LINKS_vetpcr_sim \"vetpcr_instrument;vetpcr_ui\")\n");
        QTest::newRow("subsystem links the simulation")
            << sim + "list(APPEND VETPCR_LINKS_vetpcr_instrument vetpcr_sim)"
            << "vetpcr_instrument (subsystem) links vetpcr_sim (sim)";
        QTest::newRow("shell links the simulation") << sim + "list(APPEND VETPCR_LINKS_vetpcr_shell vetpcr_sim)"
                                                    << QString();
        QTest::newRow("subsystems link each other")
            << QByteArray("list(APPEND VETPCR_LINKS_vetpcr_settings vetpcr_network)") << QString();
        QTest::newRow("subsystem links ui") << QByteArray("list(APPEND VETPCR_LINKS_vetpcr_results vetpcr_ui)")
                                            << QString();
    }
    void links()
    {
        QFETCH(QByteArray, change);
        QFETCH(QString, offence);
        const Run run = checkWith(change);
        if (offence.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        } else {
            // Asking for more than 0, not merely for something other than 0, keeps a CMake that
            // never ran from counting as a refusal.
            QVERIFY2(run.exitCode > 0, qPrintable(run.output));
            // The offence must stand in the output unbroken, because contains() does not bridge a
            // line break.
            QVERIFY2(run.output.contains(offence), qPrintable(run.output));
        }
    }

    // The includes are judged on a small tree of three libraries: low (core), mid (ui, links low) and top (a
    // subsystem, links mid). One file of it is written per case; the rest of the tree keeps to its layers.
    void includes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("offence");   // empty: the include is allowed

        // The facts give vetpcr_low no links at all. Its own header is accepted, so mid/Mid.h is
        // the one offence.
        QTest::newRow("lower library includes a higher one")
            << "low/Low.cpp" << QByteArray("#include \"low/Low.h\"\n#include \"mid/Mid.h\"\n")
            << "low/Low.cpp includes mid/Mid.h, but vetpcr_low does not link vetpcr_mid";
        // Beyond the three libraries there is other, which none of them links. The odd spacing and
        // the angle brackets require the checker to recognise every such spelling of an include.
        QTest::newRow("subsystem includes a folder it does not link")
            << "top/deep/Top.cpp" << QByteArray("  #  include <other/Other.h>\n")
            << "top/deep/Top.cpp includes other/Other.h, but vetpcr_top does not link vetpcr_other";
        // From mid/ the path leads to top/deep/Top.h, so the checker has to resolve it to find the
        // owner, yet the message quotes it as written.
        QTest::newRow("relative path across folders")
            << "mid/Mid.cpp" << QByteArray("#include \"../top/deep/Top.h\"\n")
            << "mid/Mid.cpp includes ../top/deep/Top.h, but vetpcr_mid does not link vetpcr_top";
        // Links count through other libraries: top links mid and mid links low, which makes
        // low/Low.h allowed. Top.h lies beside the including file, and QString belongs to no
        // library of the tree.
        QTest::newRow("through the libraries it links")
            << "top/deep/Top.cpp" << QByteArray("#include \"low/Low.h\"\n#include \"Top.h\"\n#include <QString>\n")
            << QString();
        QTest::newRow("own subfolder") << "top/Other.cpp" << QByteArray("#include \"deep/Top.h\"\n") << QString();
    }
    void includes()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, text);
        QFETCH(QString, offence);

        QTemporaryDir tree;
        // Creates missing parent folders and reports whether the whole content was accepted. The
        // file is closed when the lambda returns, so CMake later finds it complete.
        const auto write = [&tree](const QString &path, const QByteArray &content) {
            QDir().mkpath(QFileInfo(tree.filePath(path)).absolutePath());
            QFile out(tree.filePath(path));
            return out.open(QIODevice::WriteOnly) && out.write(content) == content.size();
        };
        // These headers include nothing but QString, so an offence can come only from the case's
        // own file, written after them.
        for (const QString &header : {"low/Low.h", "mid/Mid.h", "top/deep/Top.h", "other/Other.h"})
            QVERIFY(write(header, "#pragma once\n#include <QString>\n"));
        QVERIFY(write(file, text));
        // Written by hand, so these cases do not depend on the build's targets. Each VETPCR_DIR is
        // relative to VETPCR_SOURCE_ROOT and ties the files below it to a library:
        // top/deep/Top.cpp belongs to vetpcr_top.
        const QByteArray facts = "set(VETPCR_LIBRARY_LAYERS \"platform;core;datastore;ui;subsystem;sim;shell\")\n"
                                 "set(VETPCR_TOP_LAYERS \"app;test;bench\")\n"
                                 "set(VETPCR_SOURCE_ROOT \"" + tree.path().toUtf8() + "\")\n"
                                 "set(VETPCR_TARGETS \"vetpcr_low;vetpcr_mid;vetpcr_top;vetpcr_other\")\n"
                                 "set(VETPCR_LAYER_vetpcr_low core)\nset(VETPCR_DIR_vetpcr_low low)\n"
                                 "set(VETPCR_LAYER_vetpcr_mid ui)\nset(VETPCR_DIR_vetpcr_mid mid)\n"
                                 "set(VETPCR_LINKS_vetpcr_mid vetpcr_low)\n"
                                 "set(VETPCR_LAYER_vetpcr_top subsystem)\nset(VETPCR_DIR_vetpcr_top top)\n"
                                 "set(VETPCR_LINKS_vetpcr_top \"vetpcr_mid;Qt6::Core\")\n"
                                 "set(VETPCR_LAYER_vetpcr_other subsystem)\nset(VETPCR_DIR_vetpcr_other other)\n";
        QVERIFY(write(QStringLiteral("facts.cmake"), facts));

        const Run run = runCMake({QStringLiteral("-DFACTS=") + tree.filePath(QStringLiteral("facts.cmake")),
                                  QStringLiteral("-P"), checker()});
        if (offence.isEmpty()) {
            QVERIFY2(run.exitCode == 0, qPrintable(run.output));
        } else {
            QVERIFY2(run.exitCode > 0, qPrintable(run.output));
            QVERIFY2(run.output.contains(offence), qPrintable(run.output));
        }
    }

    // A library must state its layer where it is declared: configuration stops otherwise.
    void declarationNeedsALayer_data()
    {
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<QString>("message");
        QTest::newRow("no layer") << "vetpcr_add_library(vetpcr_probe DEPENDS vetpcr_core)"
                                  << "vetpcr_probe: vetpcr_add_library needs LAYER";
        // The layer app is one of the top layers, which are not for libraries, so the message is
        // the same as for a missing one.
        QTest::newRow("top layer for a library") << "vetpcr_add_library(vetpcr_probe LAYER app)"
                                                 << "vetpcr_probe: vetpcr_add_library needs LAYER";
        // An imported executable has no sources, so the project needs nothing to compile.
        QTest::newRow("unknown program layer") << "add_executable(probe IMPORTED)\nvetpcr_set_layer(probe tool)"
                                               << "probe: unknown layer 'tool'";
    }
    void declarationNeedsALayer()
    {
        QFETCH(QString, declaration);
        QFETCH(QString, message);
        QTemporaryDir dir;
        QFile lists(dir.filePath(QStringLiteral("CMakeLists.txt")));
        QVERIFY(lists.open(QIODevice::WriteOnly));
        // NONE enables no language, so configuring needs no compiler and the failure comes from
        // the declaration under test.
        lists.write("cmake_minimum_required(VERSION 3.25)\nproject(probe NONE)\n"
                    "include(" VETPCR_SOURCE_DIR "/cmake/Vetpcr.cmake)\n"
                    + declaration.toUtf8() + '\n');
        lists.close();
        // Configures only and builds nothing; the build folder lies in the temporary directory and
        // goes with it.
        const Run run = runCMake({QStringLiteral("-S"), dir.path(), QStringLiteral("-B"), dir.filePath("build")});
        QVERIFY2(run.exitCode > 0, qPrintable(run.output));
        QVERIFY2(run.output.contains(message), qPrintable(run.output));
    }
};

// The moc output is included below because a Q_OBJECT class defined in a .cpp file has no header
// through which to get it.
VETPCR_TEST_MAIN(TestLayers)
#include "tst_layers.moc"
