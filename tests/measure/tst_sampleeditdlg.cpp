#include "../shell/MainWindowFixture.h"
#include "ScriptedAnswers.h"
#include "TestEnv.h"

#include "core/Common.h"
#include "core/SystemConfig.h"
#include "datastore/SampleInfoModel.h"
#include "measure/SampleEditDlg.h"
#include "shell/ScreenRegistration.h"
#include "ui/DialogPayload.h"
#include "ui/DialogWidgetFactory.h"
#include "ui/FunWidgetFactory.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>
#include <algorithm>

namespace {

// The panels of each species page, row by row from the top, left to right; the hidden ones last.
const QList<QList<int>> PagePanels = {
    {62, 0, 2, 13, 61, 1, 3, 32, 78, 6, 4, 14, 81, 7, 5, 71, 120, 79, 56, 36, 121, 10, 11, 68, 233, 12, 116, 33,
     57, 8, 9, 34, 35, 173, 169, 174, 115, 175, 176, 197, 122, 701, 223, 63},
    {100, 20, 16, 75, 96, 21, 15, 31, 89, 19, 22, 105, 82, 23, 104, 38, 108, 30, 28, 17, 154, 80, 27, 25, 40, 18,
     29, 162, 55, 24, 161, 166, 163, 164, 165, 167, 171, 177, 178, 179, 180, 181, 182, 183, 186, 189, 702, 224,
     26, 37, 39},
    {60, 64, 143, 66, 67, 141, 142, 65, 144, 146, 145, 147, 148, 149, 150, 151, 152, 153, 74},
    {117, 118, 119, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 137, 138, 139, 140, 155, 168, 170, 172, 190,
     191, 192, 193, 196, 703, 704},
};
const QList<int> HiddenPanels = {63, 26, 37, 39};
const char *const Lists[] = {"widget", "widget_2", "widget_3", "widget_4"};
const char *const Tabs[] = {"item_page1", "item_page2", "item_page3", "item_page4"};

// Buttons whose text is not the catalogue's display name with "/" for its line break.
const QHash<int, QString> &ownTexts()
{
    static const QHash<int, QString> texts = {
        {27, "犬腺病毒Ⅰ型"},
        {28, "犬腺病毒Ⅱ型"},
        {56, "貓毛滴蟲"},
        {67, "豬繁殖與呼吸綜合徵(通用型)"},
        {104, "犬毛滴蟲"},
        {122, "貓抓熱/血液黴漿菌 "},
        {139, "貂腸炎病毒"},
        {148, "豬小病毒"},
        {155, "鳥類雙病毒"},
        {61, "貓呼吸道四項"},
        {62, "貓呼吸道五項"},
        {63, "貓艾滋/白血/傳腹"},
        {78, "貓消化道四項"},
        {81, "人寵共通六項"},
        {82, "人寵共通六項"},
        {89, "犬貧血六項"},
        {96, "犬血液寄生蟲四項"},
        {100, "犬消化道四項"},
        {108, "犬呼吸道四項"},
        {120, "貓口炎四項"},
        {121, "貓貧血四項"},
        {154, "壁蝨套組"},
        {182, "犬呼吸道病原六項"},
        {233, "貓貧血六項"},
    };
    return texts;
}
// Dual panels whose button keeps the display name's line break.
const QList<int> TwoLineButtons = {57, 183, 186, 193};

struct Kit
{
    int panel;
    int wells;
    const char *notice;
};
const Kit Kits[] = {
    {61, 2, "該孔位不能使用呼吸道四項！"},
    {62, 3, "該孔位不能使用呼吸道五項！"},
    {63, 2, "該孔位不能使用貓艾滋/白血/傳腹項目！"},
    {78, 2, "該孔位不能使用貓消化道四項！"},
    {81, 3, "該孔位不能使用人寵共通六項！"},
    {82, 3, "該孔位不能使用人寵共通六項！"},
    {89, 3, "該孔位不能使用犬貧血六項！"},
    {96, 2, "該孔位不能使用犬血液寄生蟲四項！"},
    {100, 2, "該孔位不能使用犬消化道四項！"},
    {108, 2, "該孔位不能使用犬呼吸道四項！"},
    {120, 2, "該孔位不能使用貓口炎四項！"},
    {121, 2, "該孔位不能使用貓貧血四項！"},
    {154, 2, "該孔位不能使用壁蝨套組！"},
    {182, 3, "該孔位不能使用犬呼吸道病原六項！"},
    {233, 3, "該孔位不能使用貓貧血六項！"},
};

const QString SaveQuestion = QStringLiteral("是否保存更改?");
const QString ClearQuestion = QStringLiteral("是否清除數據並退出?");

// What the well's record held when the dialog sent an event.
struct Seen
{
    int event;
    int panel;
    QString sampleId;
};

QStringList &messages()
{
    static QStringList lines;
    return lines;
}
QStringList &criticals()
{
    static QStringList lines;
    return lines;
}
void capture(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    if (QThread::currentThread() != qApp->thread())
        return;
    messages() << msg;
    if (type == QtCriticalMsg)
        criticals() << msg;
}

// Fills a record as a measurement screen's well record looks once a sample was set up and a run stored.
void fillWell(SampleInfoModel &record, int panel, const QString &sampleId)
{
    record.initModel();
    record.m_key = QStringLiteral("20240305004");
    record.m_panelType = panel;
    record.m_sampleId = sampleId;
    record.m_sbtId = QStringLiteral("S-9");
    record.m_pieId = QStringLiteral("P-2");
    record.m_patientId = QStringLiteral("PT-77");
    record.m_noteInfo = QStringLiteral("note");
    record.m_isDone = 1;
    record.m_date = QDate(2024, 3, 5);
    record.m_time = QTime(11, 30, 5);
    record.m_data[3] = 1234.5;
    record.m_ctValue = 23.25;
}

// The dialog as the main window gets it from the factory, filled with one well of a measurement screen's list; an
// event closes it as the main window does.
class Editor : public ScriptedAnswers
{
public:
    explicit Editor(int projectMode = 1)
    {
        env = std::make_unique<TestEnv>();
        SystemConfig::GetInstance()->setProjectMode(static_cast<unsigned char>(projectMode));
        registerScreensAndDialogs();
        messages().clear();
        criticals().clear();
        qInstallMessageHandler(capture);
    }
    ~Editor()
    {
        qInstallMessageHandler(nullptr);
        ModalAnswerer::clear();
        delete dlg.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        env.reset();
    }

    SampleEditDlg *open(int panel, const QString &sampleId = QStringLiteral("A1"), int location = 0)
    {
        fillWell(record, panel, sampleId);
        return open(QVariant::fromValue(SampleRecordRef{&record, location}));
    }
    SampleEditDlg *open(const QVariant &payload)
    {
        IDialogWidget *made = DialogWidgetFactory().getDialogWidget(IDialogWidget::DLG_SAMPLE_EDIT);
        dlg = qobject_cast<SampleEditDlg *>(made);
        if (!dlg) {
            delete made;
            return nullptr;
        }
        QObject::connect(dlg, &IDialogWidget::sendEvent, dlg, [this](int event) {
            seen.append({event, record.m_panelType, record.m_sampleId});
            dlg->close();
        });
        dlg->updateDialog(payload);
        if (seen.isEmpty())
            dlg->show();
        return dlg;
    }
    void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    template <class W>
    W *part(const char *name) const
    {
        return dlg->findChild<W *>(QLatin1String(name));
    }
    QButtonGroup *group() const { return dlg->findChild<QButtonGroup *>(); }
    QAbstractButton *panelButton(int panel) const { return group()->button(panel); }
    QLineEdit *idField() const { return part<QLineEdit>("ch_patientLineEdit"); }
    QToolButton *tab(int page) const { return part<QToolButton>(Tabs[page]); }
    QWidget *list(int page) const { return part<QWidget>(Lists[page]); }
    int page() const { return part<QStackedWidget>("stackedWidget")->currentIndex(); }
    int chosen() const { return group()->checkedId(); }
    QList<int> events() const
    {
        QList<int> all;
        for (const Seen &s : seen)
            all << s.event;
        return all;
    }

    void typeId(const QString &id)
    {
        idField()->clear();
        QTest::keyClicks(idField(), id);
    }
    void press(const char *name) { QTest::mouseClick(part<QToolButton>(name), Qt::LeftButton); }

    std::unique_ptr<TestEnv> env;
    SampleInfoModel record;
    QPointer<SampleEditDlg> dlg;
    QList<Seen> seen;
};

// A mouse move on a species list at the list's own y.
void moveOn(QWidget *list, int y)
{
    const QPointF at(100, y);
    QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &move);
}

} // namespace

class TestSampleEditDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The form around the panel buttons.
    void form()
    {
        Editor f;
        QVERIFY(f.open(PANEL_NONE));
        QCOMPARE(f.dlg->size(), QSize(1024, 480));
        QCOMPARE(f.part<QLabel>("patientLabel")->text(), QStringLiteral("樣本ID:"));
        QCOMPARE(f.idField()->maxLength(), 20);
        QCOMPARE(f.part<QToolButton>("btnSave")->text(), QStringLiteral("儲存"));
        QCOMPARE(f.part<QToolButton>("btnCancel")->text(), QStringLiteral("取消"));
        QCOMPARE(f.part<QToolButton>("btnClear")->text(), QStringLiteral("清除資料"));
        QCOMPARE(f.part<QStackedWidget>("stackedWidget")->geometry(), QRect(0, 100, 1024, 300));
        QCOMPARE(f.part<QWidget>("proCheackWidget")->geometry(), QRect(80, 410, 861, 51));
        const QSize lists[] = {{1061, 671}, {1024, 731}, {1024, 381}, {1024, 441}};
        const char *tabTexts[] = {"      貓", "      犬", "      大動物", "      異寵"};
        for (int page = 0; page < 4; ++page) {
            QCOMPARE(f.list(page)->geometry(), QRect(QPoint(0, 0), lists[page]));
            QCOMPARE(f.tab(page)->text(), QString::fromUtf8(tabTexts[page]));
            QCOMPARE(f.tab(page)->size(), QSize(165, 51));
        }
    }

    void pages_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("cat") << 0;
        QTest::newRow("dog") << 1;
        QTest::newRow("large animal") << 2;
        QTest::newRow("exotic") << 3;
    }
    // Each page's list holds its panels in order on the button grid, all of them in the one exclusive group; the
    // hidden ones stay in the group.
    void pages()
    {
        QFETCH(int, page);
        Editor f;
        QVERIFY(f.open(PANEL_NONE));
        QList<QRadioButton *> buttons = f.list(page)->findChildren<QRadioButton *>();
        std::sort(buttons.begin(), buttons.end(), [](QRadioButton *a, QRadioButton *b) {
            return std::make_pair(a->y(), a->x()) < std::make_pair(b->y(), b->x());
        });
        QList<int> ids;
        for (QRadioButton *b : buttons) {
            ids << f.group()->id(b);
            QVERIFY(QList<int>({20, 270, 520, 770}).contains(b->x()));
            QCOMPARE((b->y() - 10) % 60, 0);
            QCOMPARE(b->size(), QSize(241, 46));
            QCOMPARE(b->isHidden(), HiddenPanels.contains(ids.last()));
        }
        QCOMPARE(ids, PagePanels.at(page));
        QVERIFY(f.group()->exclusive());
        QCOMPARE(f.group()->buttons().size(), 142);
    }

    // Without a translator every button reads the catalogue's display name with "/" for its line break, but for
    // the buttons with texts of their own and the dual panels that keep their two lines.
    void buttonTexts()
    {
        Editor f;
        QVERIFY(f.open(PANEL_NONE));
        for (QAbstractButton *button : f.group()->buttons()) {
            const int panel = f.group()->id(button);
            const QString name = Common::getPanelNameStr(PanelType(panel));
            QString expected;
            if (ownTexts().contains(panel)) {
                expected = ownTexts().value(panel);
            } else {
                QVERIFY2(!name.isEmpty(), qPrintable(QString::number(panel)));
                expected = TwoLineButtons.contains(panel) ? name : QString(name).replace(QLatin1Char('\n'), QLatin1Char('/'));
            }
            QCOMPARE(button->text(), expected);
        }
        QVERIFY(f.panelButton(57)->text().contains(QLatin1Char('\n')));
    }

    void projectModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QList<int>>("shownTabs");
        QTest::addColumn<QList<int>>("tabX");
        QTest::addColumn<int>("page");
        QTest::newRow("9 pets and others") << 9 << QList<int>{0, 1, 3} << QList<int>{61, 347, 633} << 0;
        QTest::newRow("8 others only") << 8 << QList<int>{3} << QList<int>{346} << 3;
        QTest::newRow("1 pets") << 1 << QList<int>{0, 1} << QList<int>{133, 563} << 0;
        QTest::newRow("0 none") << 0 << QList<int>{0, 1} << QList<int>{133, 563} << 0;
        QTest::newRow("2 large animals only") << 2 << QList<int>{0, 1} << QList<int>{133, 563} << 0;
        QTest::newRow("11 all") << 11 << QList<int>{0, 1, 3} << QList<int>{61, 347, 633} << 0;
    }
    // The project mode decides the tabs on offer; the large-animal tab is never offered, and the tab of the page
    // shown is the disabled one.
    void projectModes()
    {
        QFETCH(int, mode);
        QFETCH(QList<int>, shownTabs);
        QFETCH(QList<int>, tabX);
        QFETCH(int, page);
        Editor f(mode);
        QVERIFY(f.open(PANEL_NONE));
        QList<int> shown;
        QList<int> xs;
        for (int t = 0; t < 4; ++t) {
            if (f.tab(t)->isVisible()) {
                shown << t;
                xs << f.tab(t)->x();
                QCOMPARE(f.tab(t)->y(), 0);
            }
            QCOMPARE(f.tab(t)->isEnabled(), t != page);
        }
        QCOMPARE(shown, shownTabs);
        QCOMPARE(xs, tabX);
        QCOMPARE(f.page(), page);
        QVERIFY(messages().contains(QStringLiteral("projectMode is  %1").arg(mode)));
    }

    void opening_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("chosen");
        QTest::newRow("empty well") << 1 << int(PANEL_NONE) << 0 << 0;
        QTest::newRow("empty well, others only") << 8 << int(PANEL_NONE) << 3 << 117;
        QTest::newRow("empty well, all pages") << 9 << int(PANEL_NONE) << 0 << 0;
        QTest::newRow("cat dual panel") << 1 << 13 << 0 << 13;
        QTest::newRow("dog panel") << 9 << 31 << 1 << 31;
        QTest::newRow("dog panel, others only") << 8 << 31 << 1 << 31;
        QTest::newRow("large animal, tab hidden") << 9 << 148 << 2 << 148;
        QTest::newRow("exotic, tab hidden") << 1 << 139 << 3 << 139;
        QTest::newRow("hidden cat kit") << 1 << 63 << 0 << 63;
        QTest::newRow("hidden dog panel") << 9 << 37 << 1 << 37;
        QTest::newRow("kit part of no species") << 9 << 86 << 0 << 0;
        QTest::newRow("kit part, others only") << 8 << 158 << 3 << 0;
        QTest::newRow("dog part without a button") << 1 << 184 << 0 << 0;
    }
    // Opening shows the page of the well's panel with the panel chosen; a panel without a page or a button chooses
    // panel 0 and leaves the page. The tabs keep their visibility.
    void opening()
    {
        QFETCH(int, mode);
        QFETCH(int, panel);
        QFETCH(int, page);
        QFETCH(int, chosen);
        Editor f(mode);
        QVERIFY(f.open(panel, QStringLiteral(" Rex 7"), 5));
        QVERIFY(f.seen.isEmpty());
        QVERIFY(f.dlg->isVisible());
        QCOMPARE(f.page(), page);
        QCOMPARE(f.chosen(), chosen);
        QCOMPARE(f.idField()->text(), QStringLiteral(" Rex 7"));
        for (int t = 0; t < 4; ++t)
            QCOMPARE(f.tab(t)->isEnabled(), t != page);
        QVERIFY(f.tab(2)->isHidden());
        QCOMPARE(f.tab(3)->isHidden(), !(mode & 8));
        QVERIFY(messages().contains(QStringLiteral("this m_location is  5")));
    }

    void unusablePayloads_data()
    {
        QTest::addColumn<QVariant>("payload");
        QTest::addColumn<QString>("critical");
        QTest::newRow("null record") << QVariant::fromValue(SampleRecordRef{nullptr, 2}) << "ERR: m_pSampleInfo == NULL";
        QTest::newRow("no payload") << QVariant() << "ERR:";
        QTest::newRow("wrong kind") << QVariant(QStringLiteral("202403050001")) << "ERR:";
    }
    // A payload without a record closes the dialog at once, with one critical line, before it is ever shown.
    void unusablePayloads()
    {
        QFETCH(QVariant, payload);
        QFETCH(QString, critical);
        Editor f;
        QVERIFY(f.open(payload));
        QCOMPARE(f.events(), QList<int>{IDialogWidget::DLG_EVENT_CLOSE});
        QVERIFY(!f.dlg->isVisible());
        QCOMPARE(criticals().size(), 1);
        if (critical.size() > 4)
            QVERIFY(criticals().first().endsWith(critical));
        else
            QVERIFY(criticals().first().startsWith(critical));
        f.flush();
        QVERIFY(!f.dlg);
    }

    void tabs_data()
    {
        QTest::addColumn<int>("opened");   // the well's panel: one of another page, so that the tab is enabled
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("first");
        QTest::newRow("cat") << 148 << 0 << 0;
        QTest::newRow("dog") << 148 << 1 << 20;
        QTest::newRow("large animal") << 13 << 2 << 60;
        QTest::newRow("exotic") << 31 << 3 << 117;
    }
    // A tab shows its page with the list back at the top and chooses the page's first panel; its own tab is the
    // disabled one.
    void tabs()
    {
        QFETCH(int, opened);
        QFETCH(int, page);
        QFETCH(int, first);
        Editor f(9);
        QVERIFY(f.open(opened));
        for (int p = 0; p < 4; ++p)
            f.list(p)->move(0, -60);
        if (f.tab(page)->isVisible())
            QTest::mouseClick(f.tab(page), Qt::LeftButton);
        else
            f.tab(page)->click();   // the large-animal tab is never shown; its slot still works
        QCOMPARE(f.page(), page);
        QCOMPARE(f.chosen(), first);
        QCOMPARE(f.list(page)->pos(), QPoint(0, 0));
        for (int t = 0; t < 4; ++t)
            QCOMPARE(f.tab(t)->isEnabled(), t != page);
        QVERIFY(f.seen.isEmpty());
    }

    void refusedIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("notice");
        QTest::newRow("empty") << "" << "樣本名不能爲空！";
        QTest::newRow("one blank") << " " << "樣本名不能全是空格！";
        QTest::newRow("blanks") << "     " << "樣本名不能全是空格！";
    }
    // An empty or all-blank id is refused with its notice; the field is emptied and nothing is written.
    void refusedIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, notice);
        Editor f;
        QVERIFY(f.open(PANEL_NONE, QString()));
        f.panelButton(13)->click();
        f.typeId(id);
        f.answer();
        f.press("btnSave");
        QCOMPARE(f.shown, QStringList{notice});
        QVERIFY(f.seen.isEmpty());
        QCOMPARE(f.idField()->text(), QString());
        QCOMPARE(f.record.m_panelType, int(PANEL_NONE));
        QVERIFY(f.dlg->isVisible());
    }

    void acceptedIds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("blanks around") << "  A1 " << "  A1 ";
        QTest::newRow("20 characters") << "ABCDEFGHIJ0123456789" << "ABCDEFGHIJ0123456789";
        QTest::newRow("21 typed, 20 kept") << "ABCDEFGHIJ0123456789X" << "ABCDEFGHIJ0123456789";
        QTest::newRow("ideographic blank is not a blank") << "\u3000" << "\u3000";
        QTest::newRow("Chinese") << "貓咪 一號" << "貓咪 一號";
    }
    // Any other id is stored as typed, up to the field's 20 characters.
    void acceptedIds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        Editor f;
        QVERIFY(f.open(PANEL_NONE, QString()));
        f.panelButton(14)->click();
        if (typed.front().unicode() < 0x80)
            f.typeId(typed);
        else
            f.idField()->setText(typed);
        f.answer();
        f.press("btnSave");
        QVERIFY(f.shown.isEmpty());
        QCOMPARE(f.record.m_sampleId, stored);
        QCOMPARE(f.record.m_panelType, 14);
        QCOMPARE(f.events(), QList<int>{IDialogWidget::DLG_EVENT_UPDATE});
    }

    void kitPositions_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<int>("well");
        QTest::addColumn<QString>("notice");   // empty: accepted
        for (const Kit &kit : Kits)
            for (int well = 0; well < 8; ++well) {
                const bool refused = kit.wells == 2 ? (well == 3 || well == 7) : (well % 4 >= 2);
                QTest::addRow("%d at %d", kit.panel, well)
                    << kit.panel << well << (refused ? QString::fromUtf8(kit.notice) : QString());
            }
    }
    // A kit that would leave its row is refused with its own notice and the dialog stays as it was; elsewhere it
    // is stored.
    void kitPositions()
    {
        QFETCH(int, panel);
        QFETCH(int, well);
        QFETCH(QString, notice);
        Editor f(9);
        QVERIFY(f.open(PANEL_NONE, QStringLiteral("K1"), well));
        f.panelButton(panel)->click();
        f.answer();
        f.press("btnSave");
        if (notice.isEmpty()) {
            QVERIFY(f.shown.isEmpty());
            QCOMPARE(f.events(), QList<int>{IDialogWidget::DLG_EVENT_UPDATE});
            QCOMPARE(f.record.m_panelType, panel);
            return;
        }
        QCOMPARE(f.shown, QStringList{notice});
        QVERIFY(f.seen.isEmpty());
        QCOMPARE(f.record.m_panelType, int(PANEL_NONE));
        QCOMPARE(f.chosen(), panel);
        QCOMPARE(f.idField()->text(), QStringLiteral("K1"));
        QVERIFY(f.dlg->isVisible());
    }

    void saving_data()
    {
        QTest::addColumn<int>("panel");      // the well's panel when opened
        QTest::addColumn<QString>("choose"); // a panel button's id or a tab's name; empty: none
        QTest::addColumn<QString>("typed");  // the id typed over the old one; null: untouched
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("storedPanel");
        QTest::addColumn<QString>("storedId");
        const int close = IDialogWidget::DLG_EVENT_CLOSE;
        const int update = IDialogWidget::DLG_EVENT_UPDATE;
        QTest::newRow("no change") << 13 << "" << QString() << QStringList() << QStringList() << close << 13 << "A1";
        QTest::newRow("same id typed again") << 13 << "13" << "A1" << QStringList() << QStringList() << close << 13
                                             << "A1";
        QTest::newRow("empty well") << int(PANEL_NONE) << "31" << "B2" << QStringList() << QStringList() << update
                                    << 31 << "B2";
        QTest::newRow("new panel, yes") << 13 << "14" << QString() << QStringList{"saveBtn"}
                                        << QStringList{SaveQuestion} << update << 14 << "A1";
        QTest::newRow("new id, yes") << 13 << "" << "A2" << QStringList{"saveBtn"} << QStringList{SaveQuestion}
                                     << update << 13 << "A2";
        QTest::newRow("new panel, no") << 13 << "14" << "A2" << QStringList{"cancelBtn"} << QStringList{SaveQuestion}
                                       << close << 13 << "A1";
        QTest::newRow("dog tab") << 13 << "item_page2" << QString() << QStringList{"saveBtn"}
                                 << QStringList{SaveQuestion} << update << 20 << "A1";
        QTest::newRow("kit part saved untouched") << 86 << "" << QString() << QStringList{"saveBtn"}
                                                  << QStringList{SaveQuestion} << update << 0 << "A1";
    }
    // Save closes without a question when nothing changed, writes an empty well at once and asks before it
    // changes a well that has a test. The record is written only right before the update event, and only then.
    void saving()
    {
        QFETCH(int, panel);
        QFETCH(QString, choose);
        QFETCH(QString, typed);
        QFETCH(QStringList, replies);
        QFETCH(QStringList, shown);
        QFETCH(int, event);
        QFETCH(int, storedPanel);
        QFETCH(QString, storedId);
        Editor f(9);
        QVERIFY(f.open(panel, QStringLiteral("A1"), 4));
        bool asNumber = false;
        const int chosenPanel = choose.toInt(&asNumber);
        if (asNumber)
            f.panelButton(chosenPanel)->click();
        else if (!choose.isEmpty())
            f.press(qPrintable(choose));
        if (!typed.isNull())
            f.typeId(typed);
        // While the question is up the record is still the old one.
        f.onBox = [&](QDialog *) {
            QCOMPARE(f.record.m_panelType, panel);
            QCOMPARE(f.record.m_sampleId, QStringLiteral("A1"));
        };
        f.answer(replies);
        f.press("btnSave");
        QCOMPARE(f.shown, shown);
        QCOMPARE(f.seen.size(), 1);
        QCOMPARE(f.seen.first().event, event);
        QCOMPARE(f.seen.first().panel, storedPanel);
        QCOMPARE(f.seen.first().sampleId, storedId);
        QCOMPARE(f.record.m_panelType, storedPanel);
        QCOMPARE(f.record.m_sampleId, storedId);
        // The rest of the record is the well's own.
        QCOMPARE(f.record.m_key, QStringLiteral("20240305004"));
        QCOMPARE(f.record.m_patientId, QStringLiteral("PT-77"));
        QCOMPARE(f.record.m_noteInfo, QStringLiteral("note"));
        QCOMPARE(f.record.m_data[3], 1234.5);
        f.flush();
        QVERIFY(!f.dlg);
    }

    void clearing_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("yes") << "saveBtn";
        QTest::newRow("no") << "cancelBtn";
    }
    // Clear, confirmed, takes the test, the sample id, the pie id and the note off the well and keeps the rest;
    // declined, it leaves the dialog open and the record as it was.
    void clearing()
    {
        QFETCH(QString, reply);
        Editor f;
        QVERIFY(f.open(31, QStringLiteral("Rex"), 6));
        f.answer({reply});
        f.press("btnClear");
        QCOMPARE(f.shown, QStringList{ClearQuestion});
        SampleInfoModel expected;
        fillWell(expected, 31, QStringLiteral("Rex"));
        if (reply == QLatin1String("cancelBtn")) {
            QVERIFY(f.seen.isEmpty());
            QVERIFY(f.dlg->isVisible());
            QVERIFY(f.record == expected);
            return;
        }
        QCOMPARE(f.events(), QList<int>{IDialogWidget::DLG_EVENT_UPDATE});
        QCOMPARE(f.seen.first().panel, int(PANEL_NONE));
        expected.m_panelType = PANEL_NONE;
        expected.m_sampleId.clear();
        expected.m_pieId.clear();
        expected.m_noteInfo.clear();
        QVERIFY(f.record == expected);
        QCOMPARE(f.record.m_sbtId, QStringLiteral("S-9"));
        QCOMPARE(f.record.m_patientId, QStringLiteral("PT-77"));
        QCOMPARE(f.record.m_data[3], 1234.5);
        QCOMPARE(f.record.m_ctValue, 23.25);
    }

    // Cancel leaves the record untouched whatever was chosen or typed.
    void cancelling()
    {
        Editor f;
        QVERIFY(f.open(13, QStringLiteral("A1"), 1));
        f.panelButton(14)->click();
        f.typeId(QStringLiteral("B9"));
        f.press("btnCancel");
        QCOMPARE(f.events(), QList<int>{IDialogWidget::DLG_EVENT_CLOSE});
        QCOMPARE(f.record.m_panelType, 13);
        QCOMPARE(f.record.m_sampleId, QStringLiteral("A1"));
    }

    void dragSteps_data()
    {
        QTest::addColumn<QList<int>>("ys");     // successive move positions on the cat list
        QTest::addColumn<QList<int>>("tops");   // the list's top after each
        // From the first reference (0) a move down only turns the direction; the next move up turns it back.
        QTest::newRow("50 scrolls") << QList<int>{300, 250, 200, 150} << QList<int>{0, 0, -50, -100};
        QTest::newRow("51 re-anchors") << QList<int>{300, 250, 200, 149, 99} << QList<int>{0, 0, -50, -50, -100};
        QTest::newRow("turning re-anchors") << QList<int>{300, 250, 200, 210, 220, 200, 190}
                                            << QList<int>{0, 0, -50, -50, -40, -40, -50};
        QTest::newRow("top stays at 0") << QList<int>{300, 290, 280, 300, 340} << QList<int>{0, 0, -10, -10, 0};
        QTest::newRow("bottom stops at -371") << QList<int>{1000, 990, 950, 900, 850, 800, 750, 700, 650, 600, 550, 500}
                                              << QList<int>{0, 0, -40, -90, -140, -190, -240, -290, -340, -371, -371,
                                                            -371};
    }
    void dragSteps()
    {
        QFETCH(QList<int>, ys);
        QFETCH(QList<int>, tops);
        Editor f;
        QVERIFY(f.open(13));
        QList<int> seenTops;
        for (int y : ys) {
            moveOn(f.list(0), y);
            seenTops << f.list(0)->y();
        }
        QCOMPARE(seenTops, tops);
        QCOMPARE(f.list(0)->x(), 0);
    }

    void dragLimits_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("limit");
        QTest::newRow("cat") << 0 << -371;
        QTest::newRow("dog") << 1 << -431;
        QTest::newRow("large animal") << 2 << -81;
        QTest::newRow("exotic") << 3 << -141;
    }
    // Each list stops where its bottom meets the page's; the reference is kept from one drag to the next, so a new
    // drag far from the last one's end first only re-anchors.
    void dragLimits()
    {
        QFETCH(int, page);
        QFETCH(int, limit);
        Editor f(9);
        QVERIFY(f.open(PANEL_NONE));
        f.tab(page)->click();
        QWidget *list = f.list(page);
        moveOn(list, 2000);
        for (int y = 1960; y > 0; y -= 40)
            moveOn(list, y);
        QCOMPARE(list->y(), limit);

        moveOn(list, 400);   // new drag, far below: re-anchors only
        QCOMPARE(list->y(), limit);
        moveOn(list, 430);
        QCOMPARE(list->y(), limit + 30);
    }

    // The lists' moves are watched but never taken, and nothing else scrolls a list.
    void dragFilterPassesEvents()
    {
        Editor f;
        QVERIFY(f.open(13));
        QWidget *list = f.list(0);
        QWidget *page = list->parentWidget();
        int reachedPage = 0;
        struct Counter : QObject
        {
            int *count;
            explicit Counter(int *c) : count(c) {}
            bool eventFilter(QObject *, QEvent *e) override
            {
                if (e->type() == QEvent::MouseMove)
                    ++*count;
                return false;
            }
        } counter(&reachedPage);
        page->installEventFilter(&counter);
        for (int y : {300, 250, 200})
            moveOn(list, y);
        QCOMPARE(list->y(), -50);
        QCOMPARE(reachedPage, 3);   // the list ignores moves, so each one went on to its parent

        // Moves elsewhere and presses on the list change nothing.
        moveOn(f.dlg, 150);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 150), list->mapToGlobal(QPointF(5, 150)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list, &press);
        QCOMPARE(list->y(), -50);
        moveOn(list, 150);
        QCOMPARE(list->y(), -100);
        page->removeEventFilter(&counter);
    }

    // Through the main window: the dialog covers the screen until its event, which refreshes the screen once.
    void throughMainWindow()
    {
        MainWindowFixture f;
        SystemConfig::GetInstance()->setProjectMode(9);
        f.makeAndRun();
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        QCOMPARE(f.window->currentFunWidget(), measure);
        SampleInfoModel well;
        emit measure->switchDialogWidget(IDialogWidget::DLG_SAMPLE_EDIT, QVariant::fromValue(SampleRecordRef{&well, 2}));
        QPointer<SampleEditDlg> dlg = qobject_cast<SampleEditDlg *>(f.window->currentDialogWidget());
        QVERIFY(dlg);
        QVERIFY(dlg->isVisible());
        QVERIFY(measure->isHidden());
        QVERIFY(!f.button("btnUishow")->isEnabled());

        dlg->findChild<QButtonGroup *>()->button(13)->click();
        QTest::keyClicks(dlg->findChild<QLineEdit *>(QStringLiteral("ch_patientLineEdit")), QStringLiteral("A1"));
        QTest::mouseClick(dlg->findChild<QToolButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        f.flushDeletes();
        QVERIFY(!dlg);
        QCOMPARE(well.m_panelType, 13);
        QCOMPARE(well.m_sampleId, QStringLiteral("A1"));
        QCOMPARE(measure->updates.size(), 1);
        QVERIFY(measure->isVisible());
        QVERIFY(!f.window->currentDialogWidget());
        QVERIFY(f.button("btnUishow")->isEnabled());
    }

    void panelLeavesWithTheEditor_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("panelActive"); // as on a platform that activates every window it shows
        QTest::newRow("save clicked by the program") << "btnSave" << false;
        QTest::newRow("cancel clicked by the program") << "btnCancel" << false;
        QTest::newRow("title bar's back key") << "backBtn" << false;
        QTest::newRow("title bar's home key") << "homeBtn" << false;
        QTest::newRow("another screen asked for") << "switch" << false;
        QTest::newRow("save clicked by the program, panel active") << "btnSave" << true;
        QTest::newRow("another screen asked for, panel active") << "switch" << true;
    }

    // The editor goes while its id field still has the focus and the on-screen keyboard is up: the keyboard goes
    // with it and does not cover the screen underneath.
    void panelLeavesWithTheEditor()
    {
        QFETCH(QString, how);
        QFETCH(bool, panelActive);
        MainWindowFixture f;
        SystemConfig::GetInstance()->setSystemLanguage(1);
        frmInput2019 *panel = frmInput2019::Instance();
        panel->setInputType(QStringLiteral("english"));
        f.makeAndRun();
        f.env->clock().advance(100); // the panel's deferred start
        f.window->show();
        QApplication::setActiveWindow(f.window);
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        SampleInfoModel well;
        emit measure->switchDialogWidget(IDialogWidget::DLG_SAMPLE_EDIT, QVariant::fromValue(SampleRecordRef{&well, 1}));
        QPointer<SampleEditDlg> dlg = qobject_cast<SampleEditDlg *>(f.window->currentDialogWidget());
        QVERIFY(dlg);
        QLineEdit *id = dlg->findChild<QLineEdit *>(QStringLiteral("ch_patientLineEdit"));
        QTest::mouseClick(id, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(panel->isVisible());
        QCOMPARE(QApplication::focusWidget(), id);
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btna")), Qt::LeftButton);
        QCOMPARE(id->text(), QStringLiteral("a"));
        if (panelActive)
            QApplication::setActiveWindow(panel);

        if (how == QLatin1String("switch"))
            emit measure->switchFunctionWidget(IFunWidget::WGT_SETTING, QVariant(-1));
        else if (how.startsWith(QLatin1String("btn")))
            dlg->findChild<QToolButton *>(how)->click();
        else
            QTest::mouseClick(f.button(how.toLatin1().constData()), Qt::LeftButton);
        QVERIFY(!panel->isVisible());
        f.flushDeletes();
        QVERIFY(!dlg);
        QVERIFY(!panel->isVisible());
    }

    // A dialog that closes itself while it is filled is never shown, and the screen and its title bar stay usable.
    void nullRecordThroughMainWindow()
    {
        MainWindowFixture f;
        f.makeAndRun();
        ProbeScreen *measure = ProbeScreen::of(IFunWidget::WGT_MEASURE);
        emit measure->switchDialogWidget(IDialogWidget::DLG_SAMPLE_EDIT,
                                         QVariant::fromValue(SampleRecordRef{nullptr, 0}));
        f.flushDeletes();
        QVERIFY(!f.window->currentDialogWidget());
        QCOMPARE(f.window->currentDialogWidgetId(), -1);
        QVERIFY(measure->isVisible());
        QVERIFY(f.button("btnUishow")->isEnabled());
        QVERIFY(measure->updates.isEmpty());
    }
};

VETPCR_TEST_MAIN(TestSampleEditDlg)
#include "tst_sampleeditdlg.moc"
