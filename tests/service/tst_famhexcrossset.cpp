// The crosstalk and gain calibration screen through its real widgets, on a fresh settings file and database per
// case, with every box answered by the test.
#include "../datastore/SampleInfoFixture.h"
#include "PanelTyping.h"
#include "RefusedSettingsFile.h"
#include "TestAccess.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "measure/CurveAnalysis.h"
#include "service/FamHexCrossSet.h"
#include "ui/MessageDialog.h"
#include "ui/ModalAnswerer.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QToolButton>
#include <cmath>

namespace {
// The texts the cases expect in message boxes. They are compared whole with what the answerer
// recorded, so a case also fails when a second box appears or when the right box says something
// else.
const QString Failed = QStringLiteral("计算失败，扩增系数未改变！");
const QString OutOfRange = QStringLiteral("部分扩增系数超出范围，未保存！");
constexpr double Untouched = 1.5;   // every gain factor before a case acts
const QString SaveFailed = QStringLiteral("保存失敗！");
const QString NoValue = QStringLiteral("参数超出范围！");

// One value per curve index: 0 to 7 get the first value, the FAM curves, and 8 to 15 the second,
// the HEX curves. The order matches the indices SystemConfig takes, so repeated(1000, 3000) gives
// index 7 the value 1000 and index 8 the value 3000.
QList<double> repeated(double fam, double hex)
{
    QList<double> v;
    for (int i = 0; i < 16; ++i)
        v << (i < 8 ? fam : hex);
    return v;
}

// Counts the message boxes still on screen by walking the application's top-level widgets, so a
// box is found whoever opened it. The answerer passes the box it is answering as the exception;
// what remains is boxes that should have closed before it.
int visibleBoxes(const QWidget *except = nullptr)
{
    int n = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<MessageDialog *>(w) && w->isVisible() && w != except)
            ++n;
    return n;
}
} // namespace

// Each case drives the screen by mouse and keyboard and then checks three places: the settings
// (through SystemConfig or straight from the file), the widgets, and the texts in boxes. init()
// installs the answerer before a case acts, because a modal box would otherwise wait for a button
// nobody presses. Cases that depend on stored values or runs set them before show(), since that is
// when the screen loads them.
class TestFamHexCrossSet : public QObject
{
    Q_OBJECT

    std::unique_ptr<SampleInfoFixture> db;
    QStringList boxes;        // texts of the boxes answered, in order
    bool answerYes = true;    // the answer to a question
    int busyAtNotice = -1;    // other boxes still visible when the last box was answered

    // Looked up on every use and not kept in a member, because cleanup() deletes the screen after
    // each case.
    FamHexCrossSet *screen() { return FamHexCrossSet::GetInstance(); }
    template <class W>
    W *child(const char *name) { return screen()->findChild<W *>(QLatin1String(name)); }
    QComboBox *chooser(const char *name) { return child<QComboBox>(name); }
    QDoubleSpinBox *box(const char *name) { return child<QDoubleSpinBox>(name); }
    void press(const char *button) { QTest::mouseClick(child<QToolButton>(button), Qt::LeftButton); }

    void show()
    {
        screen()->initWidget();
        screen()->show();
    }
    // A choice as the user makes it, from the keyboard: each step is an activation.
    static void choose(QComboBox *c, int index)
    {
        // Home goes to the first item and each Down moves one further, so index 3 passes through
        // items 1 and 2 on the way. Setting the index from code would not emit activated, which is
        // the signal a user's choice gives. The comparison at the end returns from this helper
        // alone: the calling case runs on, already marked as failed.
        QTest::keyClick(c, Qt::Key_Home);
        for (int i = 0; i < index; ++i)
            QTest::keyClick(c, Qt::Key_Down);
        QCOMPARE(c->currentIndex(), index);
    }

    // What a run makes of well 1 (curve indices 0 and 8, a dual panel, both curves rising well) with the
    // coefficients given: a run reads the stored ones when it is made.
    static std::vector<CurveRow> analyseWell(const AnalysisCoefficients &coefficients)
    {
        Pcrlist lists;
        List work[16], copy[16];
        int panels[16];
        for (int k = 0; k < 16; ++k) {
            // Two curves rise and fourteen stay flat at 100 with no panel, so the analysis gives
            // two rows, which typedValues() checks before it relies on them.
            const bool rising = k == 0 || k == 8;
            panels[k] = rising ? 13 : PANEL_NONE;
            for (int c = 0; c < 40; ++c) {
                // The middle of the rise, in cycles counted from 1: cycle 20 for curve 0 and cycle
                // 24 for curve 8, so the two curves get different Cts.
                const double mid = k == 0 ? 20 : 24;
                // A logistic curve from about 100 up to about 3100. For curve 0 at c = 19 the
                // exponent is 0, which gives 100 + 3000 / 2 = 1600; at c = 39 it is -10, and the
                // value rounds to 3100.
                const int value = rising ? int(std::lround(100 + 3000 / (1 + std::exp(((mid - (c + 1)) / 2))))) : 100;
                // Both sets of lists receive the same points, so the run starts from two equal
                // copies of the curves.
                lists.list_push_tail(&work[k], char(c), value);
                lists.list_push_tail(&copy[k], char(c), value);
            }
        }
        return CurveAnalysis(lists, work, copy, panels, coefficients).run();
    }

    // Reads the file by key without going through SystemConfig, so a check sees what was stored
    // and not what the program holds in memory. QSettings cannot be copied; returning it by value
    // works because the returned temporary is built directly in the caller.
    static QSettings stored() { return QSettings(SystemConfig::settingsPath(), QSettings::IniFormat); }
    static QString storedText(const QString &key) { return stored().value(key).toString(); }
    // The sixteen gain factors as SystemConfig reports them, in curve order. Comparing the whole
    // list also shows a factor that changed although it should have stayed.
    static QList<double> gains()
    {
        QList<double> g;
        for (int i = 0; i < 16; ++i)
            g << SystemConfig::GetInstance()->getFamHexCorrectiontalk(quint8(i));
        return g;
    }
    static void setGains(double value)
    {
        for (int i = 0; i < 16; ++i)
            SystemConfig::GetInstance()->setFamHexCorrectiontalk(quint8(i), value);
    }
    // Stores one run and returns its row keys in curve order, or an empty list when an unfinished
    // row could not be inserted. An isDone of 0 makes the rows unfinished; other values go through
    // the fixture's own addRun.
    static QStringList addRun(const QList<double> &ends, const QTime &time = QTime(10, 0, 0), qint8 isDone = -1)
    {
        SampleInfoFixture::Run run;
        run.time = time;
        run.isDone = isDone;
        // The last of the 40 cycles, index 39, carries the value under test. The earlier ones are
        // twice their index, at most 76, so a calculation that read another cycle would give
        // different factors.
        run.curve = [ends](int curve, int cycle) { return cycle == 39 ? ends.value(curve) : cycle * 2.0; };
        if (isDone != 0)
            return SampleInfoFixture::addRun(run);
        // Unfinished rows take no daily counter: stored under keys of their own, as a set-up is.
        QStringList keys;
        SampleInfoAccess access;
        for (int curve = 0; curve < run.rows; ++curve) {
            auto row = SampleInfoFixture::runRow(run, curve);
            // Curve 0 gets 20240305900 and curve 15 gets 20240305915, so the sixteen keys differ
            // from one another.
            row->m_key = QStringLiteral("20240305%1").arg(900 + curve);
            if (!access.insertModel(row.get()))
                return {};
            keys << row->m_key;
        }
        return keys;
    }
    // Compares with a relative tolerance: for an expected factor of 2 the difference may be
    // 0.00002. It stops at the first curve that differs and names it; as QFAIL returns from this
    // helper alone, the case continues after a mismatch.
    static void compareGains(const QList<double> &expected)
    {
        const QList<double> actual = gains();
        for (int i = 0; i < 16; ++i) {
            if (std::abs(actual[i] - expected[i]) > 1e-5 * std::abs(expected[i]))
                QFAIL(qPrintable(
                    QStringLiteral("curve %1: factor %2, expected %3").arg(i).arg(actual[i]).arg(expected[i])));
        }
    }

private Q_SLOTS:
    void init()
    {
        db = std::make_unique<SampleInfoFixture>();
        boxes.clear();
        answerYes = true;
        busyAtNotice = -1;
        // Called for each modal box. The text and the count of other boxes are taken before the
        // click, because the click ends the box and lets the screen's code run on.
        ModalAnswerer::install([this](QDialog *b) {
            boxes << b->findChild<QLabel *>(QStringLiteral("msgLabel"))->text();
            busyAtNotice = visibleBoxes(b);
            const char *button = "yesBtn";
            // A box that offers saveBtn is a question and is answered as answerYes says; one
            // without it is a notice, which has yesBtn to confirm. isVisibleTo asks whether the
            // button would show inside its box, so the answer does not depend on the box itself
            // being on screen yet.
            if (b->findChild<QToolButton *>(QStringLiteral("saveBtn"))->isVisibleTo(b))
                button = answerYes ? "saveBtn" : "cancelBtn";
            QTest::mouseClick(b->findChild<QToolButton *>(QLatin1String(button)), Qt::LeftButton);
        });
        // 1.5 differs from the default-like factor 1 that a reset or a repaired zero gives, so a
        // case can tell an untouched factor from one set to 1.
        setGains(Untouched);
    }
    void cleanup()
    {
        delete FamHexCrossSet::GetInstance();
        // Runs the deletions requested with deleteLater now, as no event loop gets to them between
        // two cases. Without it a box waiting for deletion could live on into the next case.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(visibleBoxes(), 0);
        ModalAnswerer::clear();
        db.reset();
    }

    void showRefillsAndLoads_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("modeItem");
        QTest::newRow("amplification") << 0 << 0;
        QTest::newRow("debug") << 1 << 1;
        // Mode 7 matches neither item, so the chooser is expected to have no selection, index -1,
        // and not to fall back to the first item.
        QTest::newRow("neither") << 7 << -1;
    }
    // Every show puts each chooser back to its first item and loads the boxes and the mode from the settings.
    void showRefillsAndLoads()
    {
        QFETCH(int, mode);
        QFETCH(int, modeItem);
        SystemConfig *config = SystemConfig::GetInstance();
        config->setTestModel(quint8(mode));
        config->setFamHexCrosstalk(0, 0.05);
        config->setFamHexCrosstalk(8, 0.07);
        config->setFamHexCorrectiontalk(0, 2.5);
        config->setFamHexCorrectiontalk(8, 0.5);
        addRun(repeated(1000, 1000), QTime(9, 5, 7));
        addRun(repeated(1000, 1000), QTime(14, 30, 0));

        // The first visit checks the loading, the second that a later show does it again: between
        // them the choosers, one gain box and the hidden button are changed, and the same
        // expectations must hold. The counts also show that refilling does not add the items a
        // second time.
        for (int visit = 0; visit < 2; ++visit) {
            show();
            QCOMPARE(screen()->getNameStr(), QStringLiteral("串扰"));
            for (const char *name : {"comboBox_2", "comboBox_4"}) {
                QCOMPARE(chooser(name)->count(), 8);
                QCOMPARE(chooser(name)->currentIndex(), 0);
                QCOMPARE(chooser(name)->itemText(7), QStringLiteral("FAM8"));
                // An item's data is its curve index, which the save and load code needs: FAM8
                // carries 7, and the HEX choosers start at 8, so HEX1 carries 8.
                QCOMPARE(chooser(name)->itemData(7).toInt(), 7);
            }
            for (const char *name : {"comboBox_3", "comboBox_5"}) {
                QCOMPARE(chooser(name)->count(), 8);
                QCOMPARE(chooser(name)->currentIndex(), 0);
                QCOMPARE(chooser(name)->itemText(0), QStringLiteral("HEX1"));
                QCOMPARE(chooser(name)->itemData(0).toInt(), 8);
            }
            QCOMPARE(box("FamDoubleSpinBox")->value(), 0.05);
            QCOMPARE(box("HexDoubleSpinBox")->value(), 0.07);
            QCOMPARE(box("FamDoubleSpinBox_2")->value(), 2.5);
            QCOMPARE(box("HexDoubleSpinBox_2")->value(), 0.5);
            QCOMPARE(chooser("debugModeComboBox")->count(), 2);
            QCOMPARE(chooser("debugModeComboBox")->currentIndex(), modeItem);
            QCOMPARE(chooser("SampleChooseComboBox")->count(), 2);
            // The newest run comes first: 14:30:00 is item 0 although it was stored after
            // 09:05:07.
            QCOMPARE(chooser("SampleChooseComboBox")->itemText(0), QStringLiteral("2024-03-05 14:30:00"));
            QCOMPARE(chooser("SampleChooseComboBox")->itemText(1), QStringLiteral("2024-03-05 09:05:07"));
            QCOMPARE(chooser("SampleChooseComboBox")->currentIndex(), 0);
            QVERIFY(child<QToolButton>("toolButton_6")->isHidden());

            // Moved away before the next visit, which must bring all back.
            for (const char *name : {"comboBox_2", "comboBox_3", "comboBox_4", "comboBox_5", "SampleChooseComboBox"})
                chooser(name)->setCurrentIndex(1);
            child<QToolButton>("toolButton_6")->show();
            box("FamDoubleSpinBox_2")->setValue(4);
            screen()->hide();
        }
    }

    void saveButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("chooserName");
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");   // empty: the box keeps what it loaded
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        // The box shows two decimals, so the loaded 0.026 stands as 0.03, and saving without an
        // edit stores 0.03: what is saved is the box's value, not the one read from the file.
        QTest::newRow("FAM crosstalk, loaded 0.026") << "toolButton_2" << "comboBox_2" << 3 << "FamDoubleSpinBox" << ""
                                                     << "FamHexConfig/Led3Modulus" << "0.03";
        // For a HEX chooser the key number is 8 plus the item: item 5 is curve 13, hence
        // Led13Modulus. For a FAM chooser it is the item itself.
        QTest::newRow("HEX crosstalk") << "toolButton_3" << "comboBox_3" << 5 << "HexDoubleSpinBox" << "0.07"
                                       << "FamHexConfig/Led13Modulus" << "0.07";
        QTest::newRow("FAM gain") << "toolButton_4" << "comboBox_4" << 7 << "FamDoubleSpinBox_2" << "4.99"
                                  << "FamHexCorrection/Led7Modulus" << "4.99";
        QTest::newRow("HEX gain") << "toolButton_5" << "comboBox_5" << 0 << "HexDoubleSpinBox_2" << "0.47"
                                  << "FamHexCorrection/Led8Modulus" << "0.47";
        QTest::newRow("mode") << "saveModeBtn" << "debugModeComboBox" << 1 << "" << "" << "TestModel/ModelStatu" << "1";
    }
    void saveButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, chooserName);
        QFETCH(int, item);
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QString, key);
        QFETCH(QString, value);
        SystemConfig::GetInstance()->setFamHexCrosstalk(3, 0.026);
        show();
        choose(chooser(qPrintable(chooserName)), item);
        // Read after the choice and before the typing, so the comparison before the button press
        // covers the edit alone.
        const QString before = storedText(key);
        if (!typed.isEmpty()) {
            QDoubleSpinBox *b = box(qPrintable(boxName));
            // With the old text selected, the first key replaces it; otherwise the digits would be
            // added to the loaded value.
            b->selectAll();
            QTest::keyClicks(b, typed);
        }
        QCOMPARE(storedText(key), before);   // an edit stores nothing
        press(qPrintable(button));
        QCOMPARE(storedText(key), value);
        if (!boxName.isEmpty())
            QCOMPARE(box(qPrintable(boxName))->text(), value);
        QVERIFY(boxes.isEmpty());
    }

    // The same rows serve here, but the columns for the typed text and the stored value are not
    // fetched: this case picks its own value and expects the file to keep the old one.
    void refusedSaveButtons_data() { saveButtons_data(); }
    // A value the settings file refused is said, and the screen shows the stored value again.
    void refusedSaveButtons()
    {
        QFETCH(QString, button);
        QFETCH(QString, chooserName);
        QFETCH(int, item);
        QFETCH(QString, boxName);
        QFETCH(QString, key);
        SystemConfig::GetInstance()->setFamHexCrosstalk(3, 0.026);
        show();
        // Taken before the choice, because the mode row moves this very chooser to item 1. After
        // the refused save it must be back on the stored mode.
        const int storedMode = chooser("debugModeComboBox")->currentIndex();
        choose(chooser(qPrintable(chooserName)), item);
        const QString before = storedText(key);
        QString shown;
        if (!boxName.isEmpty()) {
            QDoubleSpinBox *b = box(qPrintable(boxName));
            // Taken after the choice, so it is the value loaded for the chosen curve, which the
            // box must show again after the refusal.
            shown = b->text();
            // The new value has to differ from the one on show, or the check that the box went
            // back would pass without any reload: 0.05 is used unless the box already holds it,
            // and then 0.06.
            b->setValue(b->value() == 0.05 ? 0.06 : 0.05);
        }
        {
            // The refusal lasts for this block alone, so the checks below read the settings after
            // it has been lifted.
            const RefusedSettingsFile refused;
            press(qPrintable(button));
        }
        QCOMPARE(boxes, QStringList{SaveFailed});
        QCOMPARE(storedText(key), before);
        if (!boxName.isEmpty())
            QCOMPARE(box(qPrintable(boxName))->text(), shown);
        QCOMPARE(chooser("debugModeComboBox")->currentIndex(), storedMode);
    }

    void typedValues_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("boxName");
        QTest::addColumn<QString>("typed");    // what the keyboard types into the emptied box
        QTest::addColumn<QString>("stores");   // the value in the file afterwards; empty: the save is refused
        const QString famGain = QStringLiteral("FamDoubleSpinBox_2"), hexGain = QStringLiteral("HexDoubleSpinBox_2");
        const QString famCross = QStringLiteral("FamDoubleSpinBox"), hexCross = QStringLiteral("HexDoubleSpinBox");
        QTest::newRow("FAM gain emptied") << "toolButton_4" << famGain << "" << "";
        QTest::newRow("FAM gain 0") << "toolButton_4" << famGain << "0" << "";
        QTest::newRow("FAM gain 0.00") << "toolButton_4" << famGain << "0.00" << "";
        // The box's range does not reach 6, so the key is rejected while typing and the box stays
        // empty; the save is then refused as for an emptied box.
        QTest::newRow("FAM gain 6: the box takes no key") << "toolButton_4" << famGain << "6" << "";
        QTest::newRow("FAM gain 0.01") << "toolButton_4" << famGain << "0.01" << "0.01";
        QTest::newRow("FAM gain 2.5") << "toolButton_4" << famGain << "2.5" << "2.5";
        QTest::newRow("HEX gain emptied") << "toolButton_5" << hexGain << "" << "";
        QTest::newRow("HEX gain 0") << "toolButton_5" << hexGain << "0" << "";
        QTest::newRow("HEX gain 0.8") << "toolButton_5" << hexGain << "0.8" << "0.8";
        QTest::newRow("FAM crosstalk emptied") << "toolButton_2" << famCross << "" << "";
        // Zero is a valid crosstalk coefficient, in contrast to a gain factor, so the same typed
        // text is stored here and refused in the gain boxes.
        QTest::newRow("FAM crosstalk 0") << "toolButton_2" << famCross << "0" << "0";
        QTest::newRow("HEX crosstalk emptied") << "toolButton_3" << hexCross << "" << "";
        QTest::newRow("HEX crosstalk 0.05") << "toolButton_3" << hexCross << "0.05" << "0.05";
    }
    // A box whose text is no number within its range (a gain factor of 0 is none: it would erase the curve) stores
    // nothing, says so and shows the stored value again; and the next run analyses the well as before. A number in
    // range is stored, and the run uses it.
    void typedValues()
    {
        QFETCH(QString, button);
        QFETCH(QString, boxName);
        QFETCH(QString, typed);
        QFETCH(QString, stores);
        const bool gain = boxName.endsWith(QLatin1String("_2"));
        // After show() the choosers stand on their first items, so a FAM box edits curve 0 and a
        // HEX box curve 8. These are the two rising curves of analyseWell(), which makes either
        // change reach the analysis.
        const int curve = boxName.startsWith(QLatin1String("Fam")) ? 0 : 8;
        const QString key =
            QString::fromLatin1(gain ? "FamHexCorrection/Led%1Modulus" : "FamHexConfig/Led%1Modulus").arg(curve);
        const AnalysisCoefficients before = AnalysisCoefficients::stored();
        // The baseline must have both rows positive; if the well were negative from the start, an
        // unchanged result after a refused save would prove nothing.
        const std::vector<CurveRow> rowsBefore = analyseWell(before);
        QCOMPARE(int(rowsBefore.size()), 2);
        for (const CurveRow &row : rowsBefore)
            QCOMPARE(row.result, int(CurveRow::RESULT_POSITIVE));
        show();
        // The whole file is compared byte by byte later, so a refused save may not alter another
        // key either.
        const QByteArray fileBefore = TestEnv::readFile(SystemConfig::settingsPath());
        QDoubleSpinBox *b = box(qPrintable(boxName));
        const QString shownBefore = b->text();

        panelTypes(b, typed);
        press(qPrintable(button));

        // A copy of the earlier coefficients in which just the edited one is replaced. Analysing
        // with it gives the rows a stored value must lead to, and would differ if the save had
        // touched a second coefficient that matters to this well.
        AnalysisCoefficients expected = before;
        if (stores.isEmpty()) {
            QCOMPARE(boxes, QStringList{NoValue});
            QCOMPARE(TestEnv::readFile(SystemConfig::settingsPath()), fileBefore);
            QCOMPARE(b->text(), shownBefore);
        } else {
            QVERIFY(boxes.isEmpty());
            QCOMPARE(storedText(key), stores);
            (gain ? expected.gain : expected.crosstalk)[curve] = stores.toDouble();
        }
        // The next run: a refused value leaves the well positive with its Cts as before; a stored one is used.
        const std::vector<CurveRow> rows = analyseWell(AnalysisCoefficients::stored());
        const std::vector<CurveRow> rowsExpected = stores.isEmpty() ? rowsBefore : analyseWell(expected);
        QCOMPARE(int(rows.size()), 2);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            QCOMPARE(rows[r].result, rowsExpected[r].result);
            QCOMPARE(rows[r].ct, rowsExpected[r].ct);
        }
    }

    // A factor of 0 that a file already holds (written before the store refused one) never applies: the store reads
    // it as 1, which the box shows and the next run's analysis uses, and the well stays positive.
    void storedZeroFactorNeverApplies()
    {
        // Analysed with the factor 1.5. The later run uses 1, so its results are compared but not
        // its Cts.
        const std::vector<CurveRow> rowsBefore = analyseWell(AnalysisCoefficients::stored());
        const QByteArray file = TestEnv::readFile(SystemConfig::settingsPath());
        // The replacement below depends on this exact text; without it the file would be written
        // back unchanged. Led10Modulus does not match, and the crosstalk key of the same name is
        // left alone unless its value also begins with 1.5.
        QVERIFY(file.contains("Led0Modulus=1.5"));
        {
            // The block closes the file, which flushes the zero to disk before SystemConfig is
            // made again and reads it.
            QFile out(SystemConfig::settingsPath());
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(QByteArray(file).replace("Led0Modulus=1.5", "Led0Modulus=0"));
        }
        // The existing instance was made before the edit and could still hold 1.5 in memory.
        TestAccess::reset<SystemConfig>();   // as a start on that file
        QCOMPARE(SystemConfig::GetInstance()->getFamHexCorrectiontalk(0), 1.0);
        show();
        QCOMPARE(box("FamDoubleSpinBox_2")->text(), QStringLiteral("1.00"));
        AnalysisCoefficients expected = AnalysisCoefficients::stored();
        QCOMPARE(expected.gain[0], 1.0);
        const std::vector<CurveRow> rows = analyseWell(expected);
        QCOMPARE(int(rows.size()), 2);
        for (std::size_t r = 0; r < rows.size(); ++r)
            QCOMPARE(rows[r].result, rowsBefore[r].result);
    }

    // The FAM coefficient chooser reloads on any change; the others only on a choice by the user.
    void reloadOnlyWhereDue()
    {
        SystemConfig *config = SystemConfig::GetInstance();
        config->setFamHexCrosstalk(2, 0.04);
        config->setFamHexCrosstalk(9, 0.09);
        config->setFamHexCorrectiontalk(1, 3);
        show();
        // Values unlike the stored ones, used as markers: as long as a box shows its marker it has
        // not been reloaded.
        box("HexDoubleSpinBox")->setValue(0.05);
        box("FamDoubleSpinBox_2")->setValue(0.2);

        // Changing the index from code emits currentIndexChanged but not activated, so these two
        // choosers move to their second item while the boxes keep the markers.
        chooser("comboBox_3")->setCurrentIndex(1);
        chooser("comboBox_4")->setCurrentIndex(1);
        QCOMPARE(box("HexDoubleSpinBox")->value(), 0.05);
        QCOMPARE(box("FamDoubleSpinBox_2")->value(), 0.2);

        // This reload reads each box's own chooser: the FAM box gets curve 2, 0.04, and the HEX
        // box curve 9, 0.09, because comboBox_3 was moved to item 1 above.
        chooser("comboBox_2")->setCurrentIndex(2);
        QCOMPARE(box("FamDoubleSpinBox")->value(), 0.04);
        QCOMPARE(box("HexDoubleSpinBox")->value(), 0.09);   // both coefficient boxes reload

        // A fresh marker, since the reload just before already put 0.09 in the box and a choice
        // that did nothing would go unnoticed.
        box("HexDoubleSpinBox")->setValue(0.01);
        choose(chooser("comboBox_3"), 1);
        QCOMPARE(box("HexDoubleSpinBox")->value(), 0.09);
        choose(chooser("comboBox_4"), 1);
        QCOMPARE(box("FamDoubleSpinBox_2")->value(), 3.0);
    }

    void calculation_data()
    {
        QTest::addColumn<QList<double>>("ends");       // the chosen run's 40th analysed values, per curve
        QTest::addColumn<QString>("extra");            // what else is stored
        QTest::addColumn<int>("dateFormat");
        QTest::addColumn<QList<double>>("expected");   // the factors afterwards
        QTest::addColumn<QString>("notice");

        const QList<double> famHex = repeated(1000, 3000);
        // The factor is the mean of the counted end values divided by the curve's own. Here the
        // mean is (8 * 1000 + 8 * 3000) / 16 = 2000, so FAM gets 2000 / 1000 = 2 and HEX 2000 /
        // 3000, about 0.667.
        const QList<double> two = repeated(2, 2000.0 / 3000.0);
        for (int format = 0; format <= 5; ++format)
            QTest::addRow("FAM 1000, HEX 3000, date format %d", format) << famHex << "" << format << two << "";

        // Curve 5 alone is above 100, so the mean is its own 500 and its factor 1; the fifteen
        // curves at 50 keep their 1.5.
        QList<double> single = repeated(50, 50);
        single[5] = 500;
        QList<double> singleExpected = repeated(Untouched, Untouched);
        singleExpected[5] = 1;
        QTest::newRow("one curve above the threshold") << single << "" << 0 << singleExpected << "";

        // The mean of 100.5 and 201 is 150.75, giving factors 1.5 and 0.75. As 1.5 is also the
        // untouched value, curve 2 is the one that decides: it would get 1 if 100.5 were left out,
        // and about 0.67 if the 100 were counted.
        QList<double> edge = repeated(0, 0);
        edge[0] = 100;
        edge[1] = 100.5;
        edge[2] = 201;
        QList<double> edgeExpected = repeated(Untouched, Untouched);
        edgeExpected[1] = 150.75 / 100.5;
        edgeExpected[2] = 150.75 / 201;
        QTest::newRow("100 is left out, 100.5 counts") << edge << "" << 0 << edgeExpected << "";

        // The mean is 15150 / 16 = 946.875. Fifteen curves get about 0.947, while curve 15 would
        // need 946.875 / 150, about 6.31, which is out of range. It keeps its old factor but still
        // counts in the mean, and the other fifteen are saved in spite of the notice.
        QList<double> weak = repeated(1000, 1000);
        weak[15] = 150;
        const double weakMean = (15 * 1000 + 150) / 16.0;
        QList<double> weakExpected = repeated(weakMean / 1000, weakMean / 1000);
        weakExpected[15] = Untouched;
        QTest::newRow("below a fifth of the mean") << weak << "" << 0 << weakExpected << OutOfRange;

        QTest::newRow("other run and unfinished rows") << famHex << "others" << 0 << two << "";

        // With curve 3's row renumbered to 16, fifteen curves are left: (7000 + 24000) / 15 is
        // about 2066.7, so FAM gets about 2.067 and HEX about 0.689. Index 3 has no row any more
        // and keeps 1.5.
        const double mean15 = (7 * 1000 + 8 * 3000) / 15.0;
        QList<double> noCurve16 = repeated(mean15 / 1000, mean15 / 3000);
        noCurve16[3] = Untouched;
        QTest::newRow("curve index 16") << famHex << "index 16" << 0 << noCurve16 << "";
    }
    void calculation()
    {
        QFETCH(QList<double>, ends);
        QFETCH(QString, extra);
        QFETCH(int, dateFormat);
        QFETCH(QList<double>, expected);
        QFETCH(QString, notice);

        // Set before show(), because the chooser's texts are made in the format stored at that
        // time.
        SystemConfig::GetInstance()->setDateFormat(dateFormat);
        const QStringList keys = addRun(ends);
        if (extra == QLatin1String("others")) {
            // End values far from those of the chosen run, so that mixing in a single one of these
            // rows would shift the mean and with it the factors.
            QList<double> big = repeated(9000, 100000);
            addRun(big, QTime(11, 0, 0));                 // a newer run: the first item
            addRun(big, QTime(10, 0, 0), 0);              // unfinished rows of the same moment
        } else if (extra == QLatin1String("index 16")) {
            QVERIFY(SampleInfoFixture::exec(
                QStringLiteral("UPDATE SampleInfoTable SET SBTId = '16', PIEId = '16' WHERE Key = '%1'").arg(keys[3])));
        }
        show();
        const QString item = QDate(2024, 3, 5).toString(Common::getDateFormatStr(DateFormat(dateFormat)))
                             + QStringLiteral(" 10:00:00");
        // Found by its text, because the chosen run is not always item 0: in the row with other
        // runs a newer one stands before it. A missing text also shows that the date format was
        // not applied.
        const int index = chooser("SampleChooseComboBox")->findText(item);
        QVERIFY2(index >= 0, qPrintable(item));
        chooser("SampleChooseComboBox")->setCurrentIndex(index);
        // Read after show(), so keys the screen may add while loading do not count as changes made
        // by the calculation.
        const QStringList linesBefore = QString::fromUtf8(TestEnv::readFile(SystemConfig::settingsPath())).split('\n');

        press("calculationBtn");
        compareGains(expected);
        QCOMPARE(boxes, notice.isEmpty() ? QStringList() : QStringList{notice});
        if (!notice.isEmpty())
            QCOMPARE(busyAtNotice, 0);   // the busy note closed first
        QCOMPARE(visibleBoxes(), 0);
        // The stored factor keeps more digits than the box shows, so the expected value is rounded
        // to two decimals: 0.6667 is shown as 0.67.
        QCOMPARE(box("FamDoubleSpinBox_2")->value(), std::round(expected[0] * 100) / 100);
        QCOMPARE(box("HexDoubleSpinBox_2")->value(), std::round(expected[8] * 100) / 100);
        const QStringList linesAfter = QString::fromUtf8(TestEnv::readFile(SystemConfig::settingsPath())).split('\n');
        QCOMPARE(linesAfter.size(), linesBefore.size());   // only existing keys change
        QVERIFY(!stored().contains(QStringLiteral("FamHexCorrection/Led16Modulus")));
    }

    void refusedCalculation_data()
    {
        QTest::addColumn<QList<double>>("ends");
        QList<double> weak = repeated(1000, 1000);
        weak[15] = 150;
        QTest::newRow("every factor in range") << repeated(1000, 3000);
        // This run would give the out-of-range notice if the file could be written. With the save
        // refused, that text would wrongly suggest that the other fifteen factors were stored.
        QTest::newRow("one factor out of range") << weak;
    }
    // Factors the settings file refused are said (that word alone: nothing was saved), and the boxes show the
    // stored ones.
    void refusedCalculation()
    {
        QFETCH(QList<double>, ends);
        addRun(ends);
        show();
        chooser("SampleChooseComboBox")->setCurrentIndex(0);
        {
            const RefusedSettingsFile refused;
            press("calculationBtn");
        }
        // Asked from SystemConfig, so a factor changed in memory after a refused write would be
        // noticed too.
        compareGains(repeated(Untouched, Untouched));
        QCOMPARE(boxes, QStringList{SaveFailed});
        QCOMPARE(box("FamDoubleSpinBox_2")->value(), Untouched);
    }

    void calculationFails_data()
    {
        QTest::addColumn<QString>("how");
        // Three points at which no values can be had: no run to choose, a listed run whose rows
        // are gone, and a query that fails because the table is gone. The user gets the same
        // notice for each, and the factors stay.
        QTest::newRow("empty chooser") << "empty";
        QTest::newRow("rows deleted after the show") << "deleted";
        QTest::newRow("selection fails") << "dropped";
    }
    void calculationFails()
    {
        QFETCH(QString, how);
        // Stored before show(), so the chooser lists the run and the later deletion leaves it with
        // an item that has no rows.
        if (how != QLatin1String("empty"))
            addRun(repeated(1000, 3000));
        show();
        if (how == QLatin1String("deleted"))
            QVERIFY(SampleInfoFixture::exec(QStringLiteral("DELETE FROM SampleInfoTable")));
        else if (how == QLatin1String("dropped"))
            QVERIFY(SampleInfoFixture::exec(QStringLiteral("DROP TABLE SampleInfoTable")));
        press("calculationBtn");
        QCOMPARE(boxes, QStringList{Failed});
        QCOMPARE(busyAtNotice, 0);
        QCOMPARE(visibleBoxes(), 0);
        compareGains(repeated(Untouched, Untouched));
    }

    void resetGains_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("refused");   // the settings file cannot be replaced: the save fails
        QTest::newRow("no") << false << false;
        QTest::newRow("yes") << true << false;
        QTest::newRow("yes, refused") << true << true;
    }
    void resetGains()
    {
        QFETCH(bool, yes);
        QFETCH(bool, refused);
        SystemConfig *config = SystemConfig::GetInstance();
        // Sixteen different crosstalk values, 0.001 to 0.016, together with mode 1: the reset
        // covers the gain factors alone, and a crosstalk value that was cleared or swapped would
        // show.
        for (int i = 0; i < 16; ++i)
            config->setFamHexCrosstalk(quint8(i), 0.001 * (i + 1));
        config->setTestModel(1);
        show();
        answerYes = yes;
        {
            // Held by pointer because the refusal applies to one row of the data; the block ends
            // it before the checks in either case.
            std::unique_ptr<RefusedSettingsFile> refusal;
            if (refused)
                refusal = std::make_unique<RefusedSettingsFile>();
            press("toolButton_7");
        }
        const bool reset = yes && !refused;
        // The question comes first in each row. A refused save adds its own box after it, and
        // answering no adds none.
        QStringList shown{QStringLiteral("是否初始化所有系数？")};
        if (refused)
            shown << SaveFailed;
        QCOMPARE(boxes, shown);
        compareGains(repeated(reset ? 1 : Untouched, reset ? 1 : Untouched));
        QCOMPARE(box("FamDoubleSpinBox_2")->value(), reset ? 1.0 : 1.5);
        for (int i = 0; i < 16; ++i)
            QCOMPARE(config->getFamHexCrosstalk(quint8(i)), 0.001 * (i + 1));
        QCOMPARE(int(config->getTestModel()), 1);
    }

    // The hidden "录入系统", shown by the test: every finished row's analysed curve times its factor, again on
    // every press; an update that fails leaves every row as it was.
    void rescale_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("all rows") << false;
        QTest::newRow("one update refused") << true;
    }
    void rescale()
    {
        QFETCH(bool, refused);
        SystemConfig *config = SystemConfig::GetInstance();
        // A factor of its own for each curve, from 0.5 for curve 0 to 4.25 for curve 15, so a row
        // scaled by another curve's factor is found.
        for (int i = 0; i < 16; ++i)
            config->setFamHexCorrectiontalk(quint8(i), 0.5 + 0.25 * i);
        QList<double> ends = repeated(1234.5678, 2345.6789);
        const QStringList first = addRun(ends);
        addRun(ends, QTime(11, 0, 0));
        QCOMPARE(addRun(ends, QTime(12, 0, 0), 0).size(), 16);   // unfinished rows: the rescale leaves them
        // The trigger aborts the update of curve 5 in the first run. Rows may have been scaled
        // before that one, so an unchanged table afterwards shows that the updates are undone
        // together.
        if (refused)
            QVERIFY(SampleInfoFixture::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON SampleInfoTable "
                                                           "WHEN OLD.Key = '%1' BEGIN SELECT RAISE(ABORT, 'no'); END")
                                                .arg(first[5])));

        // Reads the table into memory as rows of 92 columns. The shared lock is held while the
        // query runs, and the order by key makes row r the same row before and after a press.
        auto table = [] {
            QList<QVariantList> rows;
            DbConnection::Locker locker(&DbConnection::lock());
            QSqlQuery q(DbConnection::forThisThread());
            q.exec(QStringLiteral("SELECT * FROM SampleInfoTable ORDER BY Key"));
            while (q.next()) {
                QVariantList row;
                for (int c = 0; c < 92; ++c)
                    row << q.value(c);
                rows << row;
            }
            return rows;
        };
        const QList<QVariantList> before = table();
        // Three sets of sixteen rows: two finished runs and one unfinished.
        QCOMPARE(before.size(), 48);

        show();
        // show() hides the button, and a click needs it visible.
        child<QToolButton>("toolButton_6")->show();
        // Carried over from one press to the next, since the second press scales values that are
        // already scaled.
        QList<QVariantList> expected = before;
        for (int press = 1; press <= 2; ++press) {
            // The loop variable hides the method of the same name, hence this->. No box is
            // expected, even when the update was refused.
            this->press("toolButton_6");
            QCOMPARE(visibleBoxes(), 0);
            QVERIFY(boxes.isEmpty());
            const QList<QVariantList> after = table();
            if (refused) {
                QCOMPARE(after, before);
                continue;
            }
            for (QVariantList &row : expected) {
                // Column 7 holds the finished mark, column 4 the curve index that selects the
                // factor.
                if (row[7].toInt() == 0)
                    continue;   // unfinished rows stay
                const double g = 0.5 + 0.25 * row[4].toInt();
                // Columns 52 to 91 are the 40 analysed values. Each product is rounded to six
                // significant digits before the next press: with factor 0.5, a value of 1234.5678
                // becomes 617.284 and then 308.642. Leaving out the rounding here would let the
                // expectation drift from the table.
                for (int c = 52; c < 92; ++c)
                    row[c] = QString::number(row[c].toDouble() * g, 'g', 6).toDouble();
            }
            for (int r = 0; r < after.size(); ++r) {
                for (int c = 0; c < 92; ++c) {
                    // The scaled columns are compared as numbers, so it does not matter in which
                    // type the database returns them; the others must equal the original row
                    // exactly.
                    if (c >= 52)
                        QCOMPARE(after[r][c].toDouble(), expected[r][c].toDouble());
                    else
                        QCOMPARE(after[r][c], before[r][c]);   // header, raw curve, Ct and result stay
                }
            }
        }
    }
};

VETPCR_TEST_MAIN(TestFamHexCrossSet)
#include "tst_famhexcrossset.moc"
