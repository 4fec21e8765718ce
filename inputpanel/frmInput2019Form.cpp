/*
 * Builds the widget tree of the on-screen keyboard and fills in its texts. buildForm stacks a top
 * bar and four pages (letters, symbols, more candidates, zhuyin) in one grid column, creating each
 * widget with the small helpers and storing it in a member pointer. Its last steps are
 * retranslateForm, which writes through those pointers, and the name-based slot connection, which
 * searches the finished tree, so both need every key to exist already. Relative key widths come
 * mostly from stretch factors, except on the zhuyin rows, which use pixel limits.
 */
#include "frmInput2019.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoreApplication>
#include <QMetaObject>

namespace {

// Serves as both the translation context for lookups and the form's default object name. It has to
// stay equal to the literal context in the QT_TRANSLATE_NOOP marks below, otherwise translate
// finds no entry and returns the source text.
const char *const Context = "frmInput2019";

// A null parent is allowed for a widget that is handed to a scroll area later; until then nothing
// owns it. The name is read as Latin-1 and copied into a QString, so the caller's buffer need not
// outlive the call.
QWidget *container(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// Passing the widget to the constructor installs the layout as that widget's top-level layout, and
// a widget can have just one. Layouts nested inside another are therefore created without this
// helper. With noMargins false the margins stay those of the current style.
template <class Layout> Layout *makeLayout(QWidget *on, const char *name, bool noMargins)
{
    auto *l = new Layout(on);
    l->setObjectName(QLatin1String(name));
    if (noMargins)
        l->setContentsMargins(0, 0, 0, 0);
    return l;
}

// A key of the letters and symbols pages: its width follows the layout's stretch factors, not its text.
QPushButton *stretchKey(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    return b;
}

// Unlike stretchKey, this keeps the text's size hint as the preferred width, because the zhuyin
// rows are added without stretch factors. The callers then narrow the size with pixel limits.
QPushButton *zhuyinKey(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return b;
}

// Both scroll bars are off, so content wider or taller than the viewport is cut off without a
// visible bar. Having no focus policy keeps a click or the Tab key from moving the keyboard focus
// to the area.
QScrollArea *scrollArea(QWidget *parent, const char *name)
{
    auto *a = new QScrollArea(parent);
    a->setObjectName(QLatin1String(name));
    a->setFocusPolicy(Qt::NoFocus);
    a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the area resize its content widget: it fills the viewport when small and grows with its
    // layout's minimum size when more is added. Without this the content would keep the size it
    // had when it was set.
    a->setWidgetResizable(true);
    return a;
}

} // namespace

// Call it once per object: a second call would create a second set of widgets and overwrite the
// pointers to the first. Qt's parent-child ownership deletes the whole tree with the form.
void frmInput2019::buildForm()
{
    // Keeps a name given before this call; the default is only for an unnamed form.
    if (objectName().isEmpty())
        setObjectName(QLatin1String(Context));
    resize(650, 280);
    // One column, with the top bar in row 0 and the pages in rows 1 to 4. A hidden page takes up
    // no height in the grid, so showing one page and hiding the others makes them share the same
    // place under the bar.
    m_panelLayout = makeLayout<QGridLayout>(this, "gridLayout_2", true);
    m_panelLayout->setSpacing(0);

    // ---- top bar ----
    m_widgetTop = container(this, "widgetTop");
    // Equal minimum and maximum fix the bar at 80 pixels, so a change of page or of panel height
    // is absorbed by the pages alone.
    m_widgetTop->setMinimumHeight(80);
    m_widgetTop->setMaximumHeight(80);
    m_topBarLayout = makeLayout<QHBoxLayout>(m_widgetTop, "horizontalLayout", false);
    m_topBarLayout->setSpacing(0);
    m_labPinYin = label(m_widgetTop, "labPinYin");
    // Reserves the width while the label is empty, as retranslateForm leaves it, so the candidates
    // beside it do not shift when a short text appears.
    m_labPinYin->setMinimumWidth(90);
    m_topBarLayout->addWidget(m_labPinYin);
    m_widgetCh = container(m_widgetTop, "widgetCh");
    m_layoutCh = makeLayout<QHBoxLayout>(m_widgetCh, "layoutCh", true);
    m_topBarLayout->addWidget(m_widgetCh);
    m_scrollAreaCn = scrollArea(m_widgetTop, "scrollAreaCn");
    // Created without a parent because setWidget below reparents it into the scroll area, which
    // then owns it. Its layout is installed before that call, as QScrollArea needs in order to
    // size and show the content properly.
    m_widgetCn = container(nullptr, "widgetCn");
    m_candidateRowLayout = makeLayout<QHBoxLayout>(m_widgetCn, "horizontalLayout0", true);
    // A nested layout, created without a widget. addLayout gives it to the outer row, and widgets
    // added to it later become children of m_widgetCn.
    m_layoutCn = new QHBoxLayout;
    m_layoutCn->setObjectName(QStringLiteral("layoutCn"));
    m_candidateRowLayout->addLayout(m_layoutCn);
    m_scrollAreaCn->setWidget(m_widgetCn);
    m_topBarLayout->addWidget(m_scrollAreaCn);
    m_labMore = label(m_widgetTop, "labMore");
    m_labMore->setAlignment(Qt::AlignCenter);
    m_topBarLayout->addWidget(m_labMore);
    m_panelLayout->addWidget(m_widgetTop, 0, 0);

    // ---- letters page ----
    m_widgetLetter = container(this, "widgetLetter");
    m_widgetLetter->setMinimumHeight(180);
    m_letterPageLayout = makeLayout<QVBoxLayout>(m_widgetLetter, "verticalLayout", false);

    m_widgetLetter1 = container(m_widgetLetter, "widgetLetter1");
    m_letterRow1Layout = makeLayout<QHBoxLayout>(m_widgetLetter1, "horizontalLayout1", true);
    {
        // The members hold no keys yet, so the table stores the addresses of the pointers and the
        // loop assigns through them. Both tables are read with the same index: entry i of names
        // must belong to entry i of keys, and the loop bound must match their length.
        QPushButton **keys[] = {&m_btnq, &m_btnw, &m_btne, &m_btnr, &m_btnt, &m_btny, &m_btnu, &m_btni, &m_btno, &m_btnp};
        const char *names[] = {"btnq", "btnw", "btne", "btnr", "btnt", "btny", "btnu", "btni", "btno", "btnp"};
        for (int i = 0; i < 10; ++i) {
            *keys[i] = stretchKey(m_widgetLetter1, names[i]);
            m_letterRow1Layout->addWidget(*keys[i]);
        }
    }
    // The three blocks of this page get stretch 1, 2 and 1. The middle one holds two rows of keys,
    // so all four rows end up about equally high, a quarter of the page each apart from spacing.
    m_letterPageLayout->addWidget(m_widgetLetter1, 1);

    m_widgetLetter2 = container(m_widgetLetter, "widgetLetter2");
    // Two rows of keys share this grid of eleven columns, 0 to 10. Sharing it lets the wide keys
    // at both ends of the lower row line up with the half-key gaps of the upper one.
    m_letterRow2Layout = makeLayout<QGridLayout>(m_widgetLetter2, "gridLayout1", true);
    m_letterRow2LeftGap = label(m_widgetLetter2, "lab1");
    m_letterRow2Layout->addWidget(m_letterRow2LeftGap, 0, 0);
    {
        QPushButton **keys[] = {&m_btna, &m_btns, &m_btnd, &m_btnf, &m_btng, &m_btnh, &m_btnj, &m_btnk, &m_btnl};
        const char *names[] = {"btna", "btns", "btnd", "btnf", "btng", "btnh", "btnj", "btnk", "btnl"};
        for (int i = 0; i < 9; ++i) {
            *keys[i] = stretchKey(m_widgetLetter2, names[i]);
            // Column 0 belongs to the left gap, hence the offset of one: a goes to column 1 and l,
            // at i = 8, to column 9, just before the right gap in column 10.
            m_letterRow2Layout->addWidget(*keys[i], 0, i + 1);
        }
    }
    m_letterRow2RightGap = label(m_widgetLetter2, "lab2");
    m_letterRow2Layout->addWidget(m_letterRow2RightGap, 0, 10);
    m_btnUpper = stretchKey(m_widgetLetter2, "btnUpper");
    // Covers the gap column and the first key column. With the stretch factors set below, that is
    // 1 + 2 = 3 units against 2 for a letter, so this key is one and a half letters wide.
    m_letterRow2Layout->addWidget(m_btnUpper, 1, 0, 1, 2);
    {
        QPushButton **keys[] = {&m_btnz, &m_btnx, &m_btnc, &m_btnv, &m_btnb, &m_btnn, &m_btnm};
        const char *names[] = {"btnz", "btnx", "btnc", "btnv", "btnb", "btnn", "btnm"};
        for (int i = 0; i < 7; ++i) {
            *keys[i] = stretchKey(m_widgetLetter2, names[i]);
            // Columns 0 and 1 are taken by the key above, so z starts at column 2 and m, at i = 6,
            // lands in column 8.
            m_letterRow2Layout->addWidget(*keys[i], 1, i + 2);
        }
    }
    m_btnDelete = stretchKey(m_widgetLetter2, "btnDelete");
    // Mirrors the left side with columns 9 and 10, again 2 + 1 = 3 units. The row adds up to 3 + 7
    // * 2 + 3 = 20 units, the same total as the row above it, 1 + 9 * 2 + 1.
    m_letterRow2Layout->addWidget(m_btnDelete, 1, 9, 1, 2);
    // Half-width outer columns indent the middle row by half a key on each side.
    for (int column = 0; column <= 10; ++column)
        m_letterRow2Layout->setColumnStretch(column, column == 0 || column == 10 ? 1 : 2);
    m_letterPageLayout->addWidget(m_widgetLetter2, 2);

    m_widgetLetter3 = container(m_widgetLetter, "widgetLetter3");
    m_letterRow3Layout = makeLayout<QHBoxLayout>(m_widgetLetter3, "horizontalLayout_3", true);
    m_btnChar = stretchKey(m_widgetLetter3, "btnChar");
    // The factors of this row, 3 + 3 + 8 + 3 + 3, also add up to 20, so one unit is about as wide
    // as in the rows above and the end keys match the wide keys over them. Keep the total when
    // changing a factor.
    m_letterRow3Layout->addWidget(m_btnChar, 3);
    m_labType = label(m_widgetLetter3, "labType");
    m_labType->setAlignment(Qt::AlignCenter);
    m_letterRow3Layout->addWidget(m_labType, 3);
    m_btnSpace = stretchKey(m_widgetLetter3, "btnSpace");
    m_letterRow3Layout->addWidget(m_btnSpace, 8);
    m_btnEnter = stretchKey(m_widgetLetter3, "btnEnter");
    m_letterRow3Layout->addWidget(m_btnEnter, 3);
    m_btnClose = stretchKey(m_widgetLetter3, "btnClose");
    m_letterRow3Layout->addWidget(m_btnClose, 3);
    m_letterPageLayout->addWidget(m_widgetLetter3, 1);
    m_panelLayout->addWidget(m_widgetLetter, 1, 0);

    // ---- symbols page ----
    m_widgetChar = container(this, "widgetChar");
    m_widgetChar->setMinimumHeight(180);
    m_symbolPageLayout = makeLayout<QVBoxLayout>(m_widgetChar, "verticalLayout2", false);

    m_widgetChar1 = container(m_widgetChar, "widgetChar1");
    m_symbolRows1Layout = makeLayout<QGridLayout>(m_widgetChar1, "gridLayout2", true);
    {
        QPushButton **keys[] = {&m_btn0,  &m_btn1,  &m_btn2,  &m_btn3,  &m_btn4,  &m_btn5,  &m_btn6,  &m_btn7,  &m_btn8,  &m_btn9,
                                &m_btn10, &m_btn11, &m_btn12, &m_btn13, &m_btn14, &m_btn15, &m_btn16, &m_btn17, &m_btn18, &m_btn19};
        // Index n is also the number in the object name, so the order of the table matters. The
        // text from qPrintable lives only until the end of the statement, which is enough because
        // stretchKey copies it.
        for (int n = 0; n < 20; ++n) {
            *keys[n] = stretchKey(m_widgetChar1, qPrintable(QStringLiteral("btn%1").arg(n)));
            // The top row runs 1 to 9 and then 0, as on a hardware keyboard.
            const int row = n / 10, column = n < 10 ? (n + 9) % 10 : n - 10;
            // For n = 0 the column is (0 + 9) % 10 = 9, the last one; n = 1 gives 0 and n = 9
            // gives 8. From n = 10 on the row is 1 and the column n - 10, so btn19 ends in column
            // 9.
            m_symbolRows1Layout->addWidget(*keys[n], row, column);
        }
    }
    m_symbolPageLayout->addWidget(m_widgetChar1, 2);

    m_widgetChar2 = container(m_widgetChar, "widgetChar2");
    m_symbolRow2Layout = makeLayout<QHBoxLayout>(m_widgetChar2, "horizontalLayout3", true);
    m_btnChar2 = stretchKey(m_widgetChar2, "btnChar2");
    // The two outer keys get 7 units and the six between them 5 each, 7 + 6 * 5 + 7 = 44 in all.
    // Unlike on the letters page, these keys do not line up with the ten equal columns above.
    m_symbolRow2Layout->addWidget(m_btnChar2, 7);
    {
        QPushButton **keys[] = {&m_btn20, &m_btn21, &m_btn22, &m_btn23, &m_btn24, &m_btn25};
        for (int i = 0; i < 6; ++i) {
            *keys[i] = stretchKey(m_widgetChar2, qPrintable(QStringLiteral("btn%1").arg(20 + i)));
            // Numbers continue where the grid above stopped: i = 0 makes btn20 and i = 5 makes
            // btn25.
            m_symbolRow2Layout->addWidget(*keys[i], 5);
        }
    }
    m_btnDelete2 = stretchKey(m_widgetChar2, "btnDelete2");
    m_symbolRow2Layout->addWidget(m_btnDelete2, 7);
    m_symbolPageLayout->addWidget(m_widgetChar2, 1);

    m_widgetChar3 = container(m_widgetChar, "widgetChar3");
    m_symbolRow3Layout = makeLayout<QHBoxLayout>(m_widgetChar3, "horizontalLayout4", true);
    m_labType2 = label(m_widgetChar3, "labType2");
    m_labType2->setAlignment(Qt::AlignCenter);
    // Overrides the stretch on a narrow panel. At the initial width of 650 a share of 3 in 20
    // units is at most 97 pixels, so the minimum of 120 decides and the keys beside it share what
    // remains.
    m_labType2->setMinimumWidth(120);
    m_symbolRow3Layout->addWidget(m_labType2, 3);
    m_btnSpace2 = stretchKey(m_widgetChar3, "btnSpace2");
    m_symbolRow3Layout->addWidget(m_btnSpace2, 11);
    m_btnEnter2 = stretchKey(m_widgetChar3, "btnEnter2");
    m_symbolRow3Layout->addWidget(m_btnEnter2, 3);
    m_btnClose2 = stretchKey(m_widgetChar3, "btnClose2");
    m_symbolRow3Layout->addWidget(m_btnClose2, 3);
    m_symbolPageLayout->addWidget(m_widgetChar3, 1);
    m_panelLayout->addWidget(m_widgetChar, 2, 0);

    // ---- more-candidates page ----
    m_widgetChinese = container(this, "widgetChinese");
    // Fixed at 300, which is more than the 280 the form starts with: the panel has to be taller
    // than its initial size to show this page whole.
    m_widgetChinese->setMinimumHeight(300);
    m_widgetChinese->setMaximumHeight(300);
    m_morePageLayout = makeLayout<QVBoxLayout>(m_widgetChinese, "verticalLayout_3", true);
    m_morePageLayout->setSpacing(0);
    m_scrollAreaMore = scrollArea(m_widgetChinese, "scrollAreaMore");
    // Same order as for the candidate row: no parent at first, then the layouts, then setWidget,
    // which takes ownership.
    m_widgetMore = container(nullptr, "widgetMore");
    m_moreListLayout = makeLayout<QVBoxLayout>(m_widgetMore, "verticalLayout_4", true);
    m_moreListLayout->setSpacing(0);
    // Starts empty and sits inside the list layout. It brings its own margins of 6 because the
    // outer layout has none.
    m_layoutMore = new QGridLayout;
    m_layoutMore->setObjectName(QStringLiteral("layoutMore"));
    m_layoutMore->setContentsMargins(6, 6, 6, 6);
    m_moreListLayout->addLayout(m_layoutMore);
    m_scrollAreaMore->setWidget(m_widgetMore);
    m_morePageLayout->addWidget(m_scrollAreaMore);
    m_panelLayout->addWidget(m_widgetChinese, 3, 0);

    // ---- zhuyin page ----
    m_widgetzhuyin = container(this, "widgetzhuyin");
    m_widgetzhuyin->setMinimumHeight(180);
    m_zhuyinPageLayout = makeLayout<QVBoxLayout>(m_widgetzhuyin, "verticalLayout_2", false);

    m_zhuyinRow1 = container(m_widgetzhuyin, "widget");
    m_zhuyinRow1Layout = makeLayout<QHBoxLayout>(m_zhuyinRow1, "horizontalLayout_4", true);
    {
        QPushButton **keys[] = {&m_btnzy1, &m_btnzy2, &m_btnzy3, &m_btnzy4, &m_btnzy5, &m_btnzy6,
                                &m_btnzy7, &m_btnzy8, &m_btnzy9, &m_btnzy10, &m_btnzy41};
        // The object names need explicit numbers here, since the run 1 to 10 is followed by 41: at
        // i = 10 the key is btnzy41, not btnzy11.
        const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 41};
        for (int i = 0; i < 11; ++i) {
            *keys[i] = zhuyinKey(m_zhuyinRow1, qPrintable(QStringLiteral("btnzy%1").arg(numbers[i])));
            (*keys[i])->setMinimumWidth(42);
            (*keys[i])->setMaximumHeight(45);
            m_zhuyinRow1Layout->addWidget(*keys[i]);
        }
    }
    m_zhuyinPageLayout->addWidget(m_zhuyinRow1);

    m_zhuyinRows2 = container(m_widgetzhuyin, "widget_2");
    m_zhuyinRows2Layout = makeLayout<QGridLayout>(m_zhuyinRows2, "gridLayout", true);
    {
        // The names are not in numeric order: the table goes left then right, row by row, so
        // label_4 ends the first row and label_3 starts the second.
        QLabel **indents[] = {&m_zhuyinIndent1, &m_zhuyinIndent2, &m_zhuyinIndent3, &m_zhuyinIndent4};
        const char *names[] = {"label_2", "label_4", "label_3", "label_5"};
        for (int i = 0; i < 4; ++i) {
            *indents[i] = label(m_zhuyinRows2, names[i]);
            (*indents[i])->setFixedWidth(20);
            // i / 2 picks the row, and even entries go left: i = 1 lands in row 0, column 11, and
            // i = 2 in row 1, column 0. Columns 1 to 10 stay free for the keys.
            m_zhuyinRows2Layout->addWidget(*indents[i], i / 2, i % 2 == 0 ? 0 : 11);
        }
        QPushButton **keys[] = {&m_btnzy11, &m_btnzy12, &m_btnzy13, &m_btnzy14, &m_btnzy15, &m_btnzy16, &m_btnzy17,
                                &m_btnzy18, &m_btnzy19, &m_btnzy20, &m_btnzy21, &m_btnzy22, &m_btnzy23, &m_btnzy24,
                                &m_btnzy25, &m_btnzy26, &m_btnzy27, &m_btnzy28, &m_btnzy29, &m_btnzy30};
        for (int i = 0; i < 20; ++i) {
            *keys[i] = zhuyinKey(m_zhuyinRows2, qPrintable(QStringLiteral("btnzy%1").arg(11 + i)));
            // Ten keys per row, shifted by one column for the indent: i = 9 puts btnzy20 in row 0,
            // column 10, and i = 10 puts btnzy21 in row 1, column 1.
            m_zhuyinRows2Layout->addWidget(*keys[i], i / 10, i % 10 + 1);
        }
    }
    m_zhuyinPageLayout->addWidget(m_zhuyinRows2);
    // The other ten keys of the first row have only a minimum of 42 and may grow wider; fixing
    // this one leaves the spare width to them.
    m_btnzy41->setFixedWidth(42);
    // The search finds the children that exist now, so it must come after the loop that creates
    // the keys. The indent labels are not push buttons and keep their fixed width of 20.
    for (QPushButton *key : m_zhuyinRows2->findChildren<QPushButton *>()) {
        key->setFixedWidth(42);
        key->setMinimumHeight(30);
        key->setMaximumHeight(45);
    }
    // Also holds up the whole first row: a horizontal layout is at least as high as the largest
    // minimum among its items, so the row cannot shrink below 30.
    m_btnzy41->setMinimumHeight(30);

    m_zhuyinRow3 = container(m_widgetzhuyin, "widget_3");
    m_zhuyinRow3Layout = makeLayout<QHBoxLayout>(m_zhuyinRow3, "horizontalLayout_5", true);
    {
        QPushButton **keys[] = {&m_btnzy31, &m_btnzy32, &m_btnzy33, &m_btnzy34, &m_btnzy35,
                                &m_btnzy36, &m_btnzy37, &m_btnzy38, &m_btnzy39, &m_btnzy40};
        for (int i = 0; i < 10; ++i) {
            *keys[i] = zhuyinKey(m_zhuyinRow3, qPrintable(QStringLiteral("btnzy%1").arg(31 + i)));
            (*keys[i])->setMinimumSize(42, 30);
            (*keys[i])->setMaximumHeight(45);
            m_zhuyinRow3Layout->addWidget(*keys[i]);
        }
    }
    // The object name differs from the member name here and in the bottom row. Name lookups, such
    // as findChild or the slot connection at the end, need the string, not the member name.
    m_btnDeleteZhuyin = zhuyinKey(m_zhuyinRow3, "btnDelete_2");
    m_btnDeleteZhuyin->setMinimumSize(42, 30);
    m_btnDeleteZhuyin->setMaximumSize(50, 45);
    m_zhuyinRow3Layout->addWidget(m_btnDeleteZhuyin);
    m_zhuyinPageLayout->addWidget(m_zhuyinRow3);

    m_zhuyinBottomRow = container(m_widgetzhuyin, "widgetzhuyin1");
    // Caps the row as a whole, because its keys come from stretchKey and have no height limit of
    // their own.
    m_zhuyinBottomRow->setMaximumHeight(45);
    m_zhuyinBottomRowLayout = makeLayout<QHBoxLayout>(m_zhuyinBottomRow, "horizontalLayout_2", true);
    {
        QPushButton **keys[] = {&m_btnCharZhuyin, &m_btnYinType, &m_btnSpaceZhuyin, &m_btnEnterZhuyin, &m_btnCloseZhuyin};
        const char *names[] = {"btnChar_2", "btnYinType", "btnSpace_2", "btnEnter_2", "btnClose_2"};
        // Third table read with the same index: the factors add up to 19, so the space key gets 8
        // of 19 units and the key before it, with 2, is the narrowest.
        const int stretch[] = {3, 2, 8, 3, 3};
        for (int i = 0; i < 5; ++i) {
            *keys[i] = stretchKey(m_zhuyinBottomRow, names[i]);
            m_zhuyinBottomRowLayout->addWidget(*keys[i], stretch[i]);
        }
    }
    m_zhuyinPageLayout->addWidget(m_zhuyinBottomRow);
    m_panelLayout->addWidget(m_widgetzhuyin, 4, 0);

    // Has to follow the creation of all pages, because it calls setText on keys and labels from
    // each of them except the more-candidates page.
    retranslateForm();
    // Connects slots of this object named on_objectName_signalName to the child with that object
    // name. It sees only children already named and parented, so it stays last, and renaming an
    // object breaks such a connection without a build error.
    QMetaObject::connectSlotsByName(this);
}

// Touches texts only, no widgets or layouts, so it can run again after a change of language. Keys
// that are not in its table, such as btnUpper and btnDelete, get no text from it.
void frmInput2019::retranslateForm()
{
    // QT_TRANSLATE_NOOP only marks a literal for Qt's translation tools and yields the text
    // unchanged; the lookup happens here at run time. Without a matching translation the source
    // text itself comes back.
    const auto translated = [](const char *text) { return QCoreApplication::translate(Context, text); };
    setWindowTitle(translated(QT_TRANSLATE_NOOP("frmInput2019", "Form")));

    // The table copies the member pointers as they are at this moment, which is why the keys must
    // have been created before the call. Its order has no effect on the layout.
    const struct
    {
        QPushButton *key;
        const char *text;
    } keys[] = {
        {m_btnq, QT_TRANSLATE_NOOP("frmInput2019", "q")},
        {m_btnw, QT_TRANSLATE_NOOP("frmInput2019", "w")},
        {m_btne, QT_TRANSLATE_NOOP("frmInput2019", "e")},
        {m_btnr, QT_TRANSLATE_NOOP("frmInput2019", "r")},
        {m_btnt, QT_TRANSLATE_NOOP("frmInput2019", "t")},
        {m_btny, QT_TRANSLATE_NOOP("frmInput2019", "y")},
        {m_btnu, QT_TRANSLATE_NOOP("frmInput2019", "u")},
        {m_btni, QT_TRANSLATE_NOOP("frmInput2019", "i")},
        {m_btno, QT_TRANSLATE_NOOP("frmInput2019", "o")},
        {m_btnp, QT_TRANSLATE_NOOP("frmInput2019", "p")},
        {m_btna, QT_TRANSLATE_NOOP("frmInput2019", "a")},
        {m_btns, QT_TRANSLATE_NOOP("frmInput2019", "s")},
        {m_btnd, QT_TRANSLATE_NOOP("frmInput2019", "d")},
        {m_btnf, QT_TRANSLATE_NOOP("frmInput2019", "f")},
        {m_btng, QT_TRANSLATE_NOOP("frmInput2019", "g")},
        {m_btnh, QT_TRANSLATE_NOOP("frmInput2019", "h")},
        {m_btnj, QT_TRANSLATE_NOOP("frmInput2019", "j")},
        {m_btnk, QT_TRANSLATE_NOOP("frmInput2019", "k")},
        {m_btnl, QT_TRANSLATE_NOOP("frmInput2019", "l")},
        {m_btnz, QT_TRANSLATE_NOOP("frmInput2019", "z")},
        {m_btnx, QT_TRANSLATE_NOOP("frmInput2019", "x")},
        {m_btnc, QT_TRANSLATE_NOOP("frmInput2019", "c")},
        {m_btnv, QT_TRANSLATE_NOOP("frmInput2019", "v")},
        {m_btnb, QT_TRANSLATE_NOOP("frmInput2019", "b")},
        {m_btnn, QT_TRANSLATE_NOOP("frmInput2019", "n")},
        {m_btnm, QT_TRANSLATE_NOOP("frmInput2019", "m")},
        {m_btnChar, QT_TRANSLATE_NOOP("frmInput2019", "&&123")},
        {m_btnSpace, QT_TRANSLATE_NOOP("frmInput2019", "空格")},

        {m_btn1, QT_TRANSLATE_NOOP("frmInput2019", "1")},
        {m_btn2, QT_TRANSLATE_NOOP("frmInput2019", "2")},
        {m_btn3, QT_TRANSLATE_NOOP("frmInput2019", "3")},
        {m_btn4, QT_TRANSLATE_NOOP("frmInput2019", "4")},
        {m_btn5, QT_TRANSLATE_NOOP("frmInput2019", "5")},
        {m_btn6, QT_TRANSLATE_NOOP("frmInput2019", "6")},
        {m_btn7, QT_TRANSLATE_NOOP("frmInput2019", "7")},
        {m_btn8, QT_TRANSLATE_NOOP("frmInput2019", "8")},
        {m_btn9, QT_TRANSLATE_NOOP("frmInput2019", "9")},
        {m_btn0, QT_TRANSLATE_NOOP("frmInput2019", "0")},
        {m_btn10, QT_TRANSLATE_NOOP("frmInput2019", "~")},
        {m_btn11, QT_TRANSLATE_NOOP("frmInput2019", "@")},
        {m_btn12, QT_TRANSLATE_NOOP("frmInput2019", "￥")},
        {m_btn13, QT_TRANSLATE_NOOP("frmInput2019", "-")},
        {m_btn14, QT_TRANSLATE_NOOP("frmInput2019", "_")},
        {m_btn15, QT_TRANSLATE_NOOP("frmInput2019", "/")},
        {m_btn16, QT_TRANSLATE_NOOP("frmInput2019", "\\")},
        {m_btn17, QT_TRANSLATE_NOOP("frmInput2019", "|")},
        {m_btn18, QT_TRANSLATE_NOOP("frmInput2019", "\"")},
        {m_btn19, QT_TRANSLATE_NOOP("frmInput2019", "'")},
        {m_btnChar2, QT_TRANSLATE_NOOP("frmInput2019", "1 / 3")},
        {m_btn20, QT_TRANSLATE_NOOP("frmInput2019", ".")},
        {m_btn21, QT_TRANSLATE_NOOP("frmInput2019", ",")},
        {m_btn22, QT_TRANSLATE_NOOP("frmInput2019", ":")},
        {m_btn23, QT_TRANSLATE_NOOP("frmInput2019", ";")},
        {m_btn24, QT_TRANSLATE_NOOP("frmInput2019", "?")},
        {m_btn25, QT_TRANSLATE_NOOP("frmInput2019", "!")},
        {m_btnSpace2, QT_TRANSLATE_NOOP("frmInput2019", "空格")},

        {m_btnzy1, QT_TRANSLATE_NOOP("frmInput2019", "ㄅ")},
        {m_btnzy2, QT_TRANSLATE_NOOP("frmInput2019", "ㄉ")},
        {m_btnzy3, QT_TRANSLATE_NOOP("frmInput2019", "ˇ")},
        {m_btnzy4, QT_TRANSLATE_NOOP("frmInput2019", "ˋ")},
        {m_btnzy5, QT_TRANSLATE_NOOP("frmInput2019", "ㄓ")},
        {m_btnzy6, QT_TRANSLATE_NOOP("frmInput2019", "ˊ")},
        {m_btnzy7, QT_TRANSLATE_NOOP("frmInput2019", "˙")},
        {m_btnzy8, QT_TRANSLATE_NOOP("frmInput2019", "ㄚ")},
        {m_btnzy9, QT_TRANSLATE_NOOP("frmInput2019", "ㄞ")},
        {m_btnzy10, QT_TRANSLATE_NOOP("frmInput2019", "ㄢ")},
        {m_btnzy41, QT_TRANSLATE_NOOP("frmInput2019", "ㄦ")},
        {m_btnzy11, QT_TRANSLATE_NOOP("frmInput2019", "ㄆ")},
        {m_btnzy12, QT_TRANSLATE_NOOP("frmInput2019", "ㄊ")},
        {m_btnzy13, QT_TRANSLATE_NOOP("frmInput2019", "ㄍ")},
        {m_btnzy14, QT_TRANSLATE_NOOP("frmInput2019", "ㄐ")},
        {m_btnzy15, QT_TRANSLATE_NOOP("frmInput2019", "ㄔ")},
        {m_btnzy16, QT_TRANSLATE_NOOP("frmInput2019", "ㄗ")},
        // The CJK "one", not the bopomofo letter: the spelling conversion looks for this character.
        {m_btnzy17, QT_TRANSLATE_NOOP("frmInput2019", "一")},
        {m_btnzy18, QT_TRANSLATE_NOOP("frmInput2019", "ㄛ")},
        {m_btnzy19, QT_TRANSLATE_NOOP("frmInput2019", "ㄟ")},
        {m_btnzy20, QT_TRANSLATE_NOOP("frmInput2019", "ㄣ")},
        {m_btnzy21, QT_TRANSLATE_NOOP("frmInput2019", "ㄇ")},
        {m_btnzy22, QT_TRANSLATE_NOOP("frmInput2019", "ㄋ")},
        {m_btnzy23, QT_TRANSLATE_NOOP("frmInput2019", "ㄎ")},
        {m_btnzy24, QT_TRANSLATE_NOOP("frmInput2019", "ㄑ")},
        {m_btnzy25, QT_TRANSLATE_NOOP("frmInput2019", "ㄕ")},
        {m_btnzy26, QT_TRANSLATE_NOOP("frmInput2019", "ㄘ")},
        {m_btnzy27, QT_TRANSLATE_NOOP("frmInput2019", "ㄨ")},
        {m_btnzy28, QT_TRANSLATE_NOOP("frmInput2019", "ㄜ")},
        {m_btnzy29, QT_TRANSLATE_NOOP("frmInput2019", "ㄠ")},
        {m_btnzy30, QT_TRANSLATE_NOOP("frmInput2019", "ㄤ")},
        {m_btnzy31, QT_TRANSLATE_NOOP("frmInput2019", "ㄈ")},
        {m_btnzy32, QT_TRANSLATE_NOOP("frmInput2019", "ㄌ")},
        {m_btnzy33, QT_TRANSLATE_NOOP("frmInput2019", "ㄏ")},
        {m_btnzy34, QT_TRANSLATE_NOOP("frmInput2019", "ㄒ")},
        {m_btnzy35, QT_TRANSLATE_NOOP("frmInput2019", "ㄖ")},
        {m_btnzy36, QT_TRANSLATE_NOOP("frmInput2019", "ㄙ")},
        {m_btnzy37, QT_TRANSLATE_NOOP("frmInput2019", "ㄩ")},
        {m_btnzy38, QT_TRANSLATE_NOOP("frmInput2019", "ㄝ")},
        {m_btnzy39, QT_TRANSLATE_NOOP("frmInput2019", "ㄡ")},
        {m_btnzy40, QT_TRANSLATE_NOOP("frmInput2019", "ㄥ")},
        {m_btnCharZhuyin, QT_TRANSLATE_NOOP("frmInput2019", "&&123")},
        {m_btnYinType, QT_TRANSLATE_NOOP("frmInput2019", "英")},
        {m_btnSpaceZhuyin, QT_TRANSLATE_NOOP("frmInput2019", "空格")},
    };
    // In a button text a single & marks a shortcut letter and && shows one &, so "&&123" appears
    // as &123, while text() still returns both characters.
    for (const auto &k : keys)
        k.key->setText(translated(k.text));
    m_btnEnterZhuyin->setText(QString());

    m_labType->setText(translated(QT_TRANSLATE_NOOP("frmInput2019", "中")));
    m_labType2->setText(translated(QT_TRANSLATE_NOOP("frmInput2019", "返回")));
    // Runs on each call, so a repeated translation also clears whatever the spelling label and
    // labMore show at that time.
    for (QLabel *empty : {m_labPinYin, m_labMore, m_letterRow2LeftGap, m_letterRow2RightGap, m_zhuyinIndent1, m_zhuyinIndent3, m_zhuyinIndent2, m_zhuyinIndent4})
        empty->setText(QString());
}
