// Every screen and dialog, laid out in every language with the program's own translation files, fonts and style
// sheet: no label, button or group title has a text that needs more room than the widget has (an eliding label
// shortens its text by design and is left out), and no cell of a table or list has a text that needs more room
// than its column, with the rows a run stores. The results page of the measurement screen draws its table into a
// picture: its rows are held to their cells in the font it draws them with.

#include "../measure/MeasureScreenFixture.h"
#include "../datastore/SampleInfoFixture.h"

#include "datastore/SampleInfoAccess.h"
#include "datastore/SampleInfoModel.h"
#include "results/ReportFonts.h"
#include "ui/DateTimeCommon.h"
#include "ui/DialogPayload.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QRadioButton>
#include <QToolButton>
#include <QGroupBox>
#include <QHeaderView>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTextDocument>
#include <QTranslator>
#include <cmath>
#include <cstdio>

namespace {

// The widest line of a text in a font.
int textWidth(const QFontMetrics &metrics, const QString &text)
{
    int widest = 0;
    for (const QString &line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

// What a widget's text lacks, in pixels, as "w+N" or "h+N"; empty when it fits. The room is what the widget draws
// its text in: a label's contents less its margin, a button's rectangle less the frame and padding its style adds,
// a check box or radio button's rectangle less its indicator.
QString lacking(QWidget *w)
{
    const QFontMetrics metrics(w->font());
    int need = 0, have = 0, needHeight = 0, haveHeight = 0;
    if (auto *label = qobject_cast<QLabel *>(w)) {
        if (label->text().trimmed().isEmpty() || label->inherits("MyLabel") ||
            (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text())))
            return QString();
        have = label->contentsRect().width() - 2 * label->margin();
        haveHeight = label->contentsRect().height() - 2 * label->margin();
        if (label->wordWrap()) {
            needHeight = label->heightForWidth(label->width());
            haveHeight = label->height();
        } else {
            need = textWidth(metrics, label->text());
            const int lines = int(label->text().count(QLatin1Char('\n'))) + 1;
            if (lines > 1)
                needHeight = lines * metrics.lineSpacing();
        }
    } else if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        if (button->text().trimmed().isEmpty())
            return QString();
        QStyleOption option;
        option.initFrom(button);
        QStyle *style = button->style();
        if (qobject_cast<QRadioButton *>(button))
            need = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, button) +
                   style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, button);
        else if (qobject_cast<QCheckBox *>(button))
            need = style->pixelMetric(QStyle::PM_IndicatorWidth, &option, button) +
                   style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, button);
        else if (qobject_cast<QToolButton *>(button))
            need = style->sizeFromContents(QStyle::CT_ToolButton, &option, QSize(0, 0), button).width();
        else
            need = style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(0, 0), button).width();
        if (!button->icon().isNull())
            need += button->iconSize().width() + 4;
        need += textWidth(metrics, QString(button->text()).replace(QLatin1String("&&"), QLatin1String("&")));
        have = button->width();
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        if (group->title().trimmed().isEmpty())
            return QString();
        // The title's own rectangle, as the style places it in the frame.
        QStyleOptionGroupBox option;
        option.initFrom(group);
        option.text = group->title();
        option.subControls = QStyle::SC_GroupBoxLabel;
        option.lineWidth = 1;
        const QRect title =
            group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
        need = title.right() + 1;
        have = group->width();
    } else {
        return QString();
    }
    QStringList lacks;
    if (need > have)
        lacks << QStringLiteral("w+%1").arg(need - have);
    if (needHeight > haveHeight)
        lacks << QStringLiteral("h+%1").arg(needHeight - haveHeight);
    return lacks.join(QLatin1Char(' '));
}

// Columns that shorten their texts in the middle by design: the curve dialog's ids and panels' names, which its
// narrow table cannot hold whole, and the history's panels' names, the longest of which are wider than its column.
// Their cells are held to one line, shortened in the middle, so that both ends of a text show.
bool elidesByDesign(const QAbstractItemView *view, int column)
{
    if (view->objectName() == QLatin1String("sampleInfoTableView"))
        return column == 0 || column == 1;
    for (const QWidget *w = view; w; w = w->parentWidget())
        if (w->inherits("ReviewWidget"))
            return column == 1;
    return false;
}

// The cells of an item view whose text needs more room than the cell has: the width the view's delegate asks for
// the text (in the view's font, with the margins its style draws) against what the viewport shows of the cell.
void collectCutCells(QAbstractItemView *view, const QString &where, QStringList &cut)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const auto *table = qobject_cast<QTableView *>(view);
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < model->rowCount(root); ++r) {
        for (int c = 0; c < model->columnCount(root); ++c) {
            if (table && (table->isRowHidden(r) || table->isColumnHidden(c)))
                continue;
            const QModelIndex index = model->index(r, c, root);
            const QString text = index.data().toString();
            if (text.trimmed().isEmpty())
                continue;
            if (elidesByDesign(view, c)) {
                // A wrapped text would show its first words and lose its second line; one cut at its end would
                // lose what tells two texts apart.
                if ((table && table->wordWrap()) || view->textElideMode() != Qt::ElideMiddle)
                    cut << QStringLiteral("%1 %2 row %3 column %4 \"%5\" not on one line, cut in the middle")
                               .arg(where, view->objectName()).arg(r).arg(c).arg(text.simplified());
                continue;
            }
            QStyleOptionViewItem option;
            option.initFrom(view);
            option.font = view->font();
            option.fontMetrics = QFontMetrics(option.font);
            option.rect = view->visualRect(index);
            const int need = view->itemDelegateForIndex(index)->sizeHint(option, index).width();
            // What the viewport shows of the cell: a column that runs under the scroll bar loses its end.
            const int have = qMin(option.rect.right() + 1, view->viewport()->width()) - option.rect.left();
            if (need > have)
                cut << QStringLiteral("%1 %2 row %3 column %4 \"%5\" w+%6")
                           .arg(where, view->objectName()).arg(r).arg(c).arg(text.simplified()).arg(need - have);
        }
    }
}

QString textOf(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->text();
    if (auto *group = qobject_cast<QGroupBox *>(w))
        return group->title();
    return QString();
}

// Checks every shown widget under root, with each page of its stacked widgets in turn.
void collectCut(QWidget *root, const QString &where, QStringList &cut)
{
    const auto check = [&] {
        for (QWidget *w : root->findChildren<QWidget *>()) {
            // Shown, and not placed wholly outside what its parents show.
            if (!w->isVisible() || w->visibleRegion().isEmpty())
                continue;
            const QString lack = lacking(w);
            const QString line = QStringLiteral("%1 %2 \"%3\" %4")
                                     .arg(where, w->objectName(), textOf(w).simplified(), lack);
            if (!lack.isEmpty() && !cut.contains(line))
                cut << line;
            // A header is an item view too, but its sections are no cells.
            auto *view = qobject_cast<QAbstractItemView *>(w);
            if (view && !qobject_cast<QHeaderView *>(view)) {
                QStringList cells;
                collectCutCells(view, where, cells);
                for (const QString &cell : std::as_const(cells))
                    if (!cut.contains(cell))
                        cut << cell;
            }
        }
    };
    check();
    for (QStackedWidget *stack : root->findChildren<QStackedWidget *>()) {
        if (!stack->isVisible())
            continue;
        const int shown = stack->currentIndex();
        for (int i = 0; i < stack->count(); ++i) {
            stack->setCurrentIndex(i);
            check();
        }
        stack->setCurrentIndex(shown);
    }
}

const QList<int> &screens()
{
    // Every screen but the start-up and shutdown screens, which start and end the program.
    static const QList<int> all = {
        IFunWidget::WGT_MAINMENU,     IFunWidget::WGT_MEASURE,        IFunWidget::WGT_REVIEW,
        IFunWidget::WGT_SETTING,      IFunWidget::WGT_INFO,           IFunWidget::WGT_DATE_SET,
        IFunWidget::WGT_SYSTEM_SET,   IFunWidget::WGT_REPORT_SET,     IFunWidget::WGT_PRINT_SET,
        IFunWidget::WGT_COM_SET,      IFunWidget::WGT_TOUCH_CALIBRATION, IFunWidget::WGT_DATA_MANAGE,
        IFunWidget::WGT_Password,     IFunWidget::WGT_MAINTENANCE,    IFunWidget::WGT_LOCATING_SET,
        IFunWidget::WGT_DA_SET,       IFunWidget::WGT_LED_SET,        IFunWidget::WGT_WIND_SW_TEST,
        IFunWidget::WGT_ISN_SET,      IFunWidget::WGT_TEMP_ARG_SET,   IFunWidget::WGT_FAMHEX_CROSS_SET,
        IFunWidget::WGT_OTHER_TEST_SET, IFunWidget::WGT_SCREEN_TEST_SET, IFunWidget::WGT_BUTUN_TEST_SET,
        IFunWidget::WGT_AGENTMANAGE,  IFunWidget::WGT_HELP,           IFunWidget::WGT_COOLING_CHECK};
    return all;
}

// Sample ids of the sample editor's greatest length, 20 characters, as users give them; some differ only at their end.
const QStringList SampleIds = {QStringLiteral("ABCDEFGHIJKLMNOPQRST"), QStringLiteral("CATTERY-NORTH-0042AB"),
                               QStringLiteral("CAT-2026-0001-MILO-1"), QStringLiteral("CAT-2026-0001-MILO-2"),
                               QStringLiteral("REX-0042-2026-03-05A"), QStringLiteral("LUNA-7-KIKI-808-S1-X"),
                               QStringLiteral("MW-2026-WHISKERS-MAX"), QStringLiteral("20260305-0001-000042")};

// A stored run of eight wells on both channels: Cts with two decimals and none, both verdicts, and the given panels
// by curve.
SampleInfoFixture::Run storedRun(const QList<int> &panels)
{
    SampleInfoFixture::Run run;
    run.date = QDate::currentDate();
    run.sampleIds = SampleIds;
    run.panelType = 1;
    run.panelTypes = panels;
    run.ctValues = {16.64, 22.34, 28.31, 41, 35.87, 0, 12.5, 33.06, 19.99, 41, 24.7, 38.02, 41, 29.45, 0, 17.8};
    run.results = {0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0};
    return run;
}

// The panels a stored row can name (a dual panel's rows name its two components), the widest names first in the
// translation installed now, in the tables' font.
QList<int> widestPanelNames(int count)
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(20);
    const QFontMetrics metrics(font);
    QList<QPair<int, int>> widths;
    for (int panel = 0; panel < PANEL_NONE; ++panel) {
        const QString name = Common::getPanelNameStr(PanelType(panel));
        if (!name.isEmpty() && !Common::isTwoChannelPanel(PanelType(panel)))
            widths << qMakePair(-textWidth(metrics, name), panel);
    }
    std::sort(widths.begin(), widths.end());
    QList<int> panels;
    for (int i = 0; i < count && i < widths.size(); ++i)
        panels << widths[i].second;
    return panels;
}

// Start-up's fonts: the two Windows families the languages name are substituted as on the instrument.
void substituteStartupFonts()
{
    substituteReportFonts();
    QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("WenQuanYi Micro Hei"));
}

void languages()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("file");
    QTest::newRow("Traditional Chinese") << 0 << "zh";
    QTest::newRow("English") << 1 << "en";
    QTest::newRow("Spanish") << 2 << "sp";
    QTest::newRow("Simplified Chinese") << 3 << "zh_jt";
    QTest::newRow("Portuguese") << 4 << "por";
    QTest::newRow("Japanese") << 5 << "jp";
}

void report(const QString &file, const QStringList &cut)
{
    for (const QString &line : cut)
        std::fprintf(stderr, "cut: %s %s\n", qPrintable(file), qPrintable(line));
}

} // namespace

class TestTextFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyScreenAndDialogFits_data() { languages(); }

    void everyScreenAndDialogFits()
    {
        QFETCH(int, language);
        QFETCH(QString, file);
        MainWindowFixture f;
        registerScreensAndDialogs(); // the real screens and dialogs in place of the fixture's probes
        ScriptedAnswers answers;
        answers.answer(); // whatever a screen asks on showing is answered "no"
        substituteStartupFonts();
        SystemConfig::GetInstance()->setSystemLanguage(language);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(QM_DIR "/Ostlin_%1.qm").arg(file)));
        // The run names the panels whose names are widest in this language.
        QCoreApplication::installTranslator(&translator);
        const QList<int> panels = widestPanelNames(16);
        QCoreApplication::removeTranslator(&translator);
        SampleInfoAccess::resetRowCount();
        SampleInfoAccess().createTable();
        const QStringList keys = SampleInfoFixture::addRun(storedRun(panels));
        QCOMPARE(keys.size(), 16);
        const QString key = keys.first();

        f.makeAndRun();
        QCoreApplication::installTranslator(&translator); // the main window takes the language's font and style
        f.window->show();

        QStringList cut;
        for (int type : screens()) {
            emit f.window->currentFunWidget()->switchFunctionWidget(type, QVariant(-1));
            QCOMPARE(f.window->currentFunWidgetId(), type);
            collectCut(f.window, IFunWidget::widgetTypeName(type), cut);
            f.flushDeletes();
        }

        emit f.window->currentFunWidget()->switchFunctionWidget(IFunWidget::WGT_REVIEW, QVariant(-1));
        SampleInfoAccess access;
        SampleInfoModel well;
        DateTimeRecord record;
        const QList<QPair<int, QVariant>> dialogs = {
            {IDialogWidget::DLG_SAMPLE_EDIT, QVariant::fromValue(SampleRecordRef{&well, 0})},
            {IDialogWidget::DLG_SAMPLE_QUERY, QVariant::fromValue(SampleAccessRef{&access})},
            {IDialogWidget::DLG_SAMPLE_REPORT, key},
            {IDialogWidget::DLG_SAMPLE_EXPORT, QStringList{key}},
            {IDialogWidget::DLG_SAMPLE_SPLINE, key},
            {IDialogWidget::DLG_SAMPLE_QCQA_QUERY, QVariant::fromValue(SampleAccessRef{&access})},
            {IDialogWidget::DLG_DATETIME_CHOOSE, QVariant::fromValue(DateTimeRecordRef{&record})},
            {IDialogWidget::DLG_NET_ADDR_EDIT, QStringList{QStringLiteral("255.255.255.0"), QStringLiteral("192.168.1.1")}},
        };
        for (const auto &[dialog, payload] : dialogs) {
            emit f.window->currentFunWidget()->switchDialogWidget(dialog, payload);
            IDialogWidget *shown = f.window->currentDialogWidget();
            QVERIFY2(shown && shown->isVisible(), qPrintable(IDialogWidget::dialogTypeName(dialog)));
            // A dialog may fill its table when the table is first painted.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            collectCut(f.window, IDialogWidget::dialogTypeName(dialog), cut);
            emit shown->sendEvent(IDialogWidget::DLG_EVENT_CLOSE);
            f.flushDeletes();
        }
        QCoreApplication::removeTranslator(&translator);
        report(file, cut);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 texts need more room").arg(cut.size())));
    }

    void runAndResultsPagesFit_data() { languages(); }
    // The measurement screen with eight wells in use: its run page with the wells' ids on the curve toggles, and
    // its results page, whose rows are drawn into a picture in the results font, each text in its cell.
    void runAndResultsPagesFit()
    {
        QFETCH(int, language);
        QFETCH(QString, file);
        substituteStartupFonts(); // before the window takes its language's font
        MeasureScreenFixture f;
        SystemConfig::GetInstance()->setSystemLanguage(language);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(QM_DIR "/Ostlin_%1.qm").arg(file)));
        QCoreApplication::installTranslator(&translator);
        f.window->show();
        emit f.screen->switchFunctionWidget(IFunWidget::WGT_MAINMENU, QVariant(-1));
        emit f.window->currentFunWidget()->switchFunctionWidget(IFunWidget::WGT_MEASURE, QVariant(-1));
        QCOMPARE(f.window->currentFunWidget(), f.screen.data());

        const int panels[] = {13, 1, 3, 10, 11, 14, 0, 2};
        QList<std::tuple<int, QString, int>> wells;
        for (int w = 0; w < 8; ++w)
            wells << std::make_tuple(w + 1, SampleIds[w], panels[w]);
        f.start(wells);
        QStringList cut;
        collectCut(f.window, QStringLiteral("run page"), cut);

        // Every other well amplifies, each at its own cycle; the rest stay flat.
        for (int cycle = 0; cycle < 40; ++cycle) {
            CycleReadings readings;
            readings.cycle = cycle + 1;
            for (int k = 0; k < 16; ++k)
                readings.values[k] = k % 2 ? 300 + k : 400 + int(3000 / (1 + std::exp(-(cycle + 1 - 15 - k) / 1.5)));
            f.screen->run()->takeReadings(readings);
        }
        f.answer();
        f.screen->run()->takeEnd(true);
        QTest::mouseClick(f.screenButton(QStringLiteral("btnRunStop_2")), Qt::LeftButton);
        QCOMPARE(f.page(), 2);

        const QList<QStringList> rows = f.screen->resultRows();
        QCOMPARE(rows.size(), int(8 + std::count_if(std::begin(panels), std::end(panels), [](int panel) {
                                  return Common::isTwoChannelPanel(PanelType(panel));
                              })));
        const QPixmap picture = f.screenLabel(QStringLiteral("Reselts_label"))->pixmap();
        const QFontMetrics metrics(MeasureWidget::resultsFont(), &picture);
        const QList<QRect> cells = MeasureWidget::resultCells(picture.size(), 0);
        for (int r = 0; r < rows.size(); ++r) {
            for (int c = 0; c < cells.size(); ++c) {
                const QSize need = metrics.size(0, rows[r].value(c));
                if (need.width() > cells[c].width() || need.height() > cells[c].height())
                    cut << QStringLiteral("results page row %1 column %2 \"%3\" needs %4 x %5 of %6 x %7")
                               .arg(r).arg(c).arg(rows[r].value(c).simplified()).arg(need.width()).arg(need.height())
                               .arg(cells[c].width()).arg(cells[c].height());
            }
        }
        QCoreApplication::removeTranslator(&translator);
        report(file, cut);
        QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 texts need more room").arg(cut.size())));
    }
};

VETPCR_TEST_MAIN(TestTextFit)
#include "tst_textfit.moc"
