#include "frmInput2019Form.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

const char *const Context = "frmInput2019";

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

template <class Layout> Layout *layout(QWidget *on, const char *name, bool noMargins)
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

QPushButton *zhuyinKey(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    return b;
}

QScrollArea *scrollArea(QWidget *parent, const char *name)
{
    auto *a = new QScrollArea(parent);
    a->setObjectName(QLatin1String(name));
    a->setFocusPolicy(Qt::NoFocus);
    a->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    a->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    a->setWidgetResizable(true);
    return a;
}

} // namespace

void Ui_frmInput2019::setupUi(QWidget *frmInput2019)
{
    if (frmInput2019->objectName().isEmpty())
        frmInput2019->setObjectName(QLatin1String(Context));
    frmInput2019->resize(650, 280);
    gridLayout_2 = layout<QGridLayout>(frmInput2019, "gridLayout_2", true);
    gridLayout_2->setSpacing(0);

    // ---- top bar ----
    widgetTop = container(frmInput2019, "widgetTop");
    widgetTop->setMinimumHeight(80);
    widgetTop->setMaximumHeight(80);
    horizontalLayout = layout<QHBoxLayout>(widgetTop, "horizontalLayout", false);
    horizontalLayout->setSpacing(0);
    labPinYin = label(widgetTop, "labPinYin");
    labPinYin->setMinimumWidth(90);
    horizontalLayout->addWidget(labPinYin);
    widgetCh = container(widgetTop, "widgetCh");
    layoutCh = layout<QHBoxLayout>(widgetCh, "layoutCh", true);
    horizontalLayout->addWidget(widgetCh);
    scrollAreaCn = scrollArea(widgetTop, "scrollAreaCn");
    widgetCn = container(nullptr, "widgetCn");
    horizontalLayout0 = layout<QHBoxLayout>(widgetCn, "horizontalLayout0", true);
    layoutCn = new QHBoxLayout;
    layoutCn->setObjectName(QStringLiteral("layoutCn"));
    horizontalLayout0->addLayout(layoutCn);
    scrollAreaCn->setWidget(widgetCn);
    horizontalLayout->addWidget(scrollAreaCn);
    labMore = label(widgetTop, "labMore");
    labMore->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(labMore);
    gridLayout_2->addWidget(widgetTop, 0, 0);

    // ---- letters page ----
    widgetLetter = container(frmInput2019, "widgetLetter");
    widgetLetter->setMinimumHeight(180);
    verticalLayout = layout<QVBoxLayout>(widgetLetter, "verticalLayout", false);

    widgetLetter1 = container(widgetLetter, "widgetLetter1");
    horizontalLayout1 = layout<QHBoxLayout>(widgetLetter1, "horizontalLayout1", true);
    {
        QPushButton **keys[] = {&btnq, &btnw, &btne, &btnr, &btnt, &btny, &btnu, &btni, &btno, &btnp};
        const char *names[] = {"btnq", "btnw", "btne", "btnr", "btnt", "btny", "btnu", "btni", "btno", "btnp"};
        for (int i = 0; i < 10; ++i) {
            *keys[i] = stretchKey(widgetLetter1, names[i]);
            horizontalLayout1->addWidget(*keys[i]);
        }
    }
    verticalLayout->addWidget(widgetLetter1, 1);

    widgetLetter2 = container(widgetLetter, "widgetLetter2");
    gridLayout1 = layout<QGridLayout>(widgetLetter2, "gridLayout1", true);
    lab1 = label(widgetLetter2, "lab1");
    gridLayout1->addWidget(lab1, 0, 0);
    {
        QPushButton **keys[] = {&btna, &btns, &btnd, &btnf, &btng, &btnh, &btnj, &btnk, &btnl};
        const char *names[] = {"btna", "btns", "btnd", "btnf", "btng", "btnh", "btnj", "btnk", "btnl"};
        for (int i = 0; i < 9; ++i) {
            *keys[i] = stretchKey(widgetLetter2, names[i]);
            gridLayout1->addWidget(*keys[i], 0, i + 1);
        }
    }
    lab2 = label(widgetLetter2, "lab2");
    gridLayout1->addWidget(lab2, 0, 10);
    btnUpper = stretchKey(widgetLetter2, "btnUpper");
    gridLayout1->addWidget(btnUpper, 1, 0, 1, 2);
    {
        QPushButton **keys[] = {&btnz, &btnx, &btnc, &btnv, &btnb, &btnn, &btnm};
        const char *names[] = {"btnz", "btnx", "btnc", "btnv", "btnb", "btnn", "btnm"};
        for (int i = 0; i < 7; ++i) {
            *keys[i] = stretchKey(widgetLetter2, names[i]);
            gridLayout1->addWidget(*keys[i], 1, i + 2);
        }
    }
    btnDelete = stretchKey(widgetLetter2, "btnDelete");
    gridLayout1->addWidget(btnDelete, 1, 9, 1, 2);
    // Half-width outer columns indent the middle row by half a key on each side.
    for (int column = 0; column <= 10; ++column)
        gridLayout1->setColumnStretch(column, column == 0 || column == 10 ? 1 : 2);
    verticalLayout->addWidget(widgetLetter2, 2);

    widgetLetter3 = container(widgetLetter, "widgetLetter3");
    horizontalLayout_3 = layout<QHBoxLayout>(widgetLetter3, "horizontalLayout_3", true);
    btnChar = stretchKey(widgetLetter3, "btnChar");
    horizontalLayout_3->addWidget(btnChar, 3);
    labType = label(widgetLetter3, "labType");
    labType->setAlignment(Qt::AlignCenter);
    horizontalLayout_3->addWidget(labType, 3);
    btnSpace = stretchKey(widgetLetter3, "btnSpace");
    horizontalLayout_3->addWidget(btnSpace, 8);
    btnEnter = stretchKey(widgetLetter3, "btnEnter");
    horizontalLayout_3->addWidget(btnEnter, 3);
    btnClose = stretchKey(widgetLetter3, "btnClose");
    horizontalLayout_3->addWidget(btnClose, 3);
    verticalLayout->addWidget(widgetLetter3, 1);
    gridLayout_2->addWidget(widgetLetter, 1, 0);

    // ---- symbols page ----
    widgetChar = container(frmInput2019, "widgetChar");
    widgetChar->setMinimumHeight(180);
    verticalLayout2 = layout<QVBoxLayout>(widgetChar, "verticalLayout2", false);

    widgetChar1 = container(widgetChar, "widgetChar1");
    gridLayout2 = layout<QGridLayout>(widgetChar1, "gridLayout2", true);
    {
        QPushButton **keys[] = {&btn0,  &btn1,  &btn2,  &btn3,  &btn4,  &btn5,  &btn6,  &btn7,  &btn8,  &btn9,
                                &btn10, &btn11, &btn12, &btn13, &btn14, &btn15, &btn16, &btn17, &btn18, &btn19};
        for (int n = 0; n < 20; ++n) {
            *keys[n] = stretchKey(widgetChar1, qPrintable(QStringLiteral("btn%1").arg(n)));
            // The top row runs 1 to 9 and then 0, as on a hardware keyboard.
            const int row = n / 10, column = n < 10 ? (n + 9) % 10 : n - 10;
            gridLayout2->addWidget(*keys[n], row, column);
        }
    }
    verticalLayout2->addWidget(widgetChar1, 2);

    widgetChar2 = container(widgetChar, "widgetChar2");
    horizontalLayout3 = layout<QHBoxLayout>(widgetChar2, "horizontalLayout3", true);
    btnChar2 = stretchKey(widgetChar2, "btnChar2");
    horizontalLayout3->addWidget(btnChar2, 7);
    {
        QPushButton **keys[] = {&btn20, &btn21, &btn22, &btn23, &btn24, &btn25};
        for (int i = 0; i < 6; ++i) {
            *keys[i] = stretchKey(widgetChar2, qPrintable(QStringLiteral("btn%1").arg(20 + i)));
            horizontalLayout3->addWidget(*keys[i], 5);
        }
    }
    btnDelete2 = stretchKey(widgetChar2, "btnDelete2");
    horizontalLayout3->addWidget(btnDelete2, 7);
    verticalLayout2->addWidget(widgetChar2, 1);

    widgetChar3 = container(widgetChar, "widgetChar3");
    horizontalLayout4 = layout<QHBoxLayout>(widgetChar3, "horizontalLayout4", true);
    labType2 = label(widgetChar3, "labType2");
    labType2->setAlignment(Qt::AlignCenter);
    labType2->setMinimumWidth(120);
    horizontalLayout4->addWidget(labType2, 3);
    btnSpace2 = stretchKey(widgetChar3, "btnSpace2");
    horizontalLayout4->addWidget(btnSpace2, 11);
    btnEnter2 = stretchKey(widgetChar3, "btnEnter2");
    horizontalLayout4->addWidget(btnEnter2, 3);
    btnClose2 = stretchKey(widgetChar3, "btnClose2");
    horizontalLayout4->addWidget(btnClose2, 3);
    verticalLayout2->addWidget(widgetChar3, 1);
    gridLayout_2->addWidget(widgetChar, 2, 0);

    // ---- more-candidates page ----
    widgetChinese = container(frmInput2019, "widgetChinese");
    widgetChinese->setMinimumHeight(300);
    widgetChinese->setMaximumHeight(300);
    verticalLayout_3 = layout<QVBoxLayout>(widgetChinese, "verticalLayout_3", true);
    verticalLayout_3->setSpacing(0);
    scrollAreaMore = scrollArea(widgetChinese, "scrollAreaMore");
    widgetMore = container(nullptr, "widgetMore");
    verticalLayout_4 = layout<QVBoxLayout>(widgetMore, "verticalLayout_4", true);
    verticalLayout_4->setSpacing(0);
    layoutMore = new QGridLayout;
    layoutMore->setObjectName(QStringLiteral("layoutMore"));
    layoutMore->setContentsMargins(6, 6, 6, 6);
    verticalLayout_4->addLayout(layoutMore);
    scrollAreaMore->setWidget(widgetMore);
    verticalLayout_3->addWidget(scrollAreaMore);
    gridLayout_2->addWidget(widgetChinese, 3, 0);

    // ---- zhuyin page ----
    widgetzhuyin = container(frmInput2019, "widgetzhuyin");
    widgetzhuyin->setMinimumHeight(180);
    verticalLayout_2 = layout<QVBoxLayout>(widgetzhuyin, "verticalLayout_2", false);

    widget = container(widgetzhuyin, "widget");
    horizontalLayout_4 = layout<QHBoxLayout>(widget, "horizontalLayout_4", true);
    {
        QPushButton **keys[] = {&btnzy1, &btnzy2, &btnzy3, &btnzy4, &btnzy5, &btnzy6,
                                &btnzy7, &btnzy8, &btnzy9, &btnzy10, &btnzy41};
        const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 41};
        for (int i = 0; i < 11; ++i) {
            *keys[i] = zhuyinKey(widget, qPrintable(QStringLiteral("btnzy%1").arg(numbers[i])));
            (*keys[i])->setMinimumWidth(42);
            (*keys[i])->setMaximumHeight(45);
            horizontalLayout_4->addWidget(*keys[i]);
        }
    }
    verticalLayout_2->addWidget(widget);

    widget_2 = container(widgetzhuyin, "widget_2");
    gridLayout = layout<QGridLayout>(widget_2, "gridLayout", true);
    {
        QLabel **indents[] = {&label_2, &label_4, &label_3, &label_5};
        const char *names[] = {"label_2", "label_4", "label_3", "label_5"};
        for (int i = 0; i < 4; ++i) {
            *indents[i] = label(widget_2, names[i]);
            (*indents[i])->setFixedWidth(20);
            gridLayout->addWidget(*indents[i], i / 2, i % 2 == 0 ? 0 : 11);
        }
        QPushButton **keys[] = {&btnzy11, &btnzy12, &btnzy13, &btnzy14, &btnzy15, &btnzy16, &btnzy17,
                                &btnzy18, &btnzy19, &btnzy20, &btnzy21, &btnzy22, &btnzy23, &btnzy24,
                                &btnzy25, &btnzy26, &btnzy27, &btnzy28, &btnzy29, &btnzy30};
        for (int i = 0; i < 20; ++i) {
            *keys[i] = zhuyinKey(widget_2, qPrintable(QStringLiteral("btnzy%1").arg(11 + i)));
            gridLayout->addWidget(*keys[i], i / 10, i % 10 + 1);
        }
    }
    verticalLayout_2->addWidget(widget_2);
    btnzy41->setFixedWidth(42);
    for (QPushButton *key : widget_2->findChildren<QPushButton *>()) {
        key->setFixedWidth(42);
        key->setMinimumHeight(30);
        key->setMaximumHeight(45);
    }
    btnzy41->setMinimumHeight(30);

    widget_3 = container(widgetzhuyin, "widget_3");
    horizontalLayout_5 = layout<QHBoxLayout>(widget_3, "horizontalLayout_5", true);
    {
        QPushButton **keys[] = {&btnzy31, &btnzy32, &btnzy33, &btnzy34, &btnzy35,
                                &btnzy36, &btnzy37, &btnzy38, &btnzy39, &btnzy40};
        for (int i = 0; i < 10; ++i) {
            *keys[i] = zhuyinKey(widget_3, qPrintable(QStringLiteral("btnzy%1").arg(31 + i)));
            (*keys[i])->setMinimumSize(42, 30);
            (*keys[i])->setMaximumHeight(45);
            horizontalLayout_5->addWidget(*keys[i]);
        }
    }
    btnDelete_2 = zhuyinKey(widget_3, "btnDelete_2");
    btnDelete_2->setMinimumSize(42, 30);
    btnDelete_2->setMaximumSize(50, 45);
    horizontalLayout_5->addWidget(btnDelete_2);
    verticalLayout_2->addWidget(widget_3);

    widgetzhuyin1 = container(widgetzhuyin, "widgetzhuyin1");
    widgetzhuyin1->setMaximumHeight(45);
    horizontalLayout_2 = layout<QHBoxLayout>(widgetzhuyin1, "horizontalLayout_2", true);
    {
        QPushButton **keys[] = {&btnChar_2, &btnYinType, &btnSpace_2, &btnEnter_2, &btnClose_2};
        const char *names[] = {"btnChar_2", "btnYinType", "btnSpace_2", "btnEnter_2", "btnClose_2"};
        const int stretch[] = {3, 2, 8, 3, 3};
        for (int i = 0; i < 5; ++i) {
            *keys[i] = stretchKey(widgetzhuyin1, names[i]);
            horizontalLayout_2->addWidget(*keys[i], stretch[i]);
        }
    }
    verticalLayout_2->addWidget(widgetzhuyin1);
    gridLayout_2->addWidget(widgetzhuyin, 4, 0);

    retranslateUi(frmInput2019);
    QMetaObject::connectSlotsByName(frmInput2019);
}

void Ui_frmInput2019::retranslateUi(QWidget *frmInput2019)
{
    const auto translated = [](const char *text) { return QCoreApplication::translate(Context, text); };
    frmInput2019->setWindowTitle(translated(QT_TRANSLATE_NOOP("frmInput2019", "Form")));

    const struct
    {
        QPushButton *key;
        const char *text;
    } keys[] = {
        {btnq, QT_TRANSLATE_NOOP("frmInput2019", "q")},
        {btnw, QT_TRANSLATE_NOOP("frmInput2019", "w")},
        {btne, QT_TRANSLATE_NOOP("frmInput2019", "e")},
        {btnr, QT_TRANSLATE_NOOP("frmInput2019", "r")},
        {btnt, QT_TRANSLATE_NOOP("frmInput2019", "t")},
        {btny, QT_TRANSLATE_NOOP("frmInput2019", "y")},
        {btnu, QT_TRANSLATE_NOOP("frmInput2019", "u")},
        {btni, QT_TRANSLATE_NOOP("frmInput2019", "i")},
        {btno, QT_TRANSLATE_NOOP("frmInput2019", "o")},
        {btnp, QT_TRANSLATE_NOOP("frmInput2019", "p")},
        {btna, QT_TRANSLATE_NOOP("frmInput2019", "a")},
        {btns, QT_TRANSLATE_NOOP("frmInput2019", "s")},
        {btnd, QT_TRANSLATE_NOOP("frmInput2019", "d")},
        {btnf, QT_TRANSLATE_NOOP("frmInput2019", "f")},
        {btng, QT_TRANSLATE_NOOP("frmInput2019", "g")},
        {btnh, QT_TRANSLATE_NOOP("frmInput2019", "h")},
        {btnj, QT_TRANSLATE_NOOP("frmInput2019", "j")},
        {btnk, QT_TRANSLATE_NOOP("frmInput2019", "k")},
        {btnl, QT_TRANSLATE_NOOP("frmInput2019", "l")},
        {btnz, QT_TRANSLATE_NOOP("frmInput2019", "z")},
        {btnx, QT_TRANSLATE_NOOP("frmInput2019", "x")},
        {btnc, QT_TRANSLATE_NOOP("frmInput2019", "c")},
        {btnv, QT_TRANSLATE_NOOP("frmInput2019", "v")},
        {btnb, QT_TRANSLATE_NOOP("frmInput2019", "b")},
        {btnn, QT_TRANSLATE_NOOP("frmInput2019", "n")},
        {btnm, QT_TRANSLATE_NOOP("frmInput2019", "m")},
        {btnChar, QT_TRANSLATE_NOOP("frmInput2019", "&&123")},
        {btnSpace, QT_TRANSLATE_NOOP("frmInput2019", "空格")},

        {btn1, QT_TRANSLATE_NOOP("frmInput2019", "1")},
        {btn2, QT_TRANSLATE_NOOP("frmInput2019", "2")},
        {btn3, QT_TRANSLATE_NOOP("frmInput2019", "3")},
        {btn4, QT_TRANSLATE_NOOP("frmInput2019", "4")},
        {btn5, QT_TRANSLATE_NOOP("frmInput2019", "5")},
        {btn6, QT_TRANSLATE_NOOP("frmInput2019", "6")},
        {btn7, QT_TRANSLATE_NOOP("frmInput2019", "7")},
        {btn8, QT_TRANSLATE_NOOP("frmInput2019", "8")},
        {btn9, QT_TRANSLATE_NOOP("frmInput2019", "9")},
        {btn0, QT_TRANSLATE_NOOP("frmInput2019", "0")},
        {btn10, QT_TRANSLATE_NOOP("frmInput2019", "~")},
        {btn11, QT_TRANSLATE_NOOP("frmInput2019", "@")},
        {btn12, QT_TRANSLATE_NOOP("frmInput2019", "￥")},
        {btn13, QT_TRANSLATE_NOOP("frmInput2019", "-")},
        {btn14, QT_TRANSLATE_NOOP("frmInput2019", "_")},
        {btn15, QT_TRANSLATE_NOOP("frmInput2019", "/")},
        {btn16, QT_TRANSLATE_NOOP("frmInput2019", "\\")},
        {btn17, QT_TRANSLATE_NOOP("frmInput2019", "|")},
        {btn18, QT_TRANSLATE_NOOP("frmInput2019", "\"")},
        {btn19, QT_TRANSLATE_NOOP("frmInput2019", "'")},
        {btnChar2, QT_TRANSLATE_NOOP("frmInput2019", "1 / 3")},
        {btn20, QT_TRANSLATE_NOOP("frmInput2019", ".")},
        {btn21, QT_TRANSLATE_NOOP("frmInput2019", ",")},
        {btn22, QT_TRANSLATE_NOOP("frmInput2019", ":")},
        {btn23, QT_TRANSLATE_NOOP("frmInput2019", ";")},
        {btn24, QT_TRANSLATE_NOOP("frmInput2019", "?")},
        {btn25, QT_TRANSLATE_NOOP("frmInput2019", "!")},
        {btnSpace2, QT_TRANSLATE_NOOP("frmInput2019", "空格")},

        {btnzy1, QT_TRANSLATE_NOOP("frmInput2019", "ㄅ")},
        {btnzy2, QT_TRANSLATE_NOOP("frmInput2019", "ㄉ")},
        {btnzy3, QT_TRANSLATE_NOOP("frmInput2019", "ˇ")},
        {btnzy4, QT_TRANSLATE_NOOP("frmInput2019", "ˋ")},
        {btnzy5, QT_TRANSLATE_NOOP("frmInput2019", "ㄓ")},
        {btnzy6, QT_TRANSLATE_NOOP("frmInput2019", "ˊ")},
        {btnzy7, QT_TRANSLATE_NOOP("frmInput2019", "˙")},
        {btnzy8, QT_TRANSLATE_NOOP("frmInput2019", "ㄚ")},
        {btnzy9, QT_TRANSLATE_NOOP("frmInput2019", "ㄞ")},
        {btnzy10, QT_TRANSLATE_NOOP("frmInput2019", "ㄢ")},
        {btnzy41, QT_TRANSLATE_NOOP("frmInput2019", "ㄦ")},
        {btnzy11, QT_TRANSLATE_NOOP("frmInput2019", "ㄆ")},
        {btnzy12, QT_TRANSLATE_NOOP("frmInput2019", "ㄊ")},
        {btnzy13, QT_TRANSLATE_NOOP("frmInput2019", "ㄍ")},
        {btnzy14, QT_TRANSLATE_NOOP("frmInput2019", "ㄐ")},
        {btnzy15, QT_TRANSLATE_NOOP("frmInput2019", "ㄔ")},
        {btnzy16, QT_TRANSLATE_NOOP("frmInput2019", "ㄗ")},
        // The CJK "one", not the bopomofo letter: the spelling conversion looks for this character.
        {btnzy17, QT_TRANSLATE_NOOP("frmInput2019", "一")},
        {btnzy18, QT_TRANSLATE_NOOP("frmInput2019", "ㄛ")},
        {btnzy19, QT_TRANSLATE_NOOP("frmInput2019", "ㄟ")},
        {btnzy20, QT_TRANSLATE_NOOP("frmInput2019", "ㄣ")},
        {btnzy21, QT_TRANSLATE_NOOP("frmInput2019", "ㄇ")},
        {btnzy22, QT_TRANSLATE_NOOP("frmInput2019", "ㄋ")},
        {btnzy23, QT_TRANSLATE_NOOP("frmInput2019", "ㄎ")},
        {btnzy24, QT_TRANSLATE_NOOP("frmInput2019", "ㄑ")},
        {btnzy25, QT_TRANSLATE_NOOP("frmInput2019", "ㄕ")},
        {btnzy26, QT_TRANSLATE_NOOP("frmInput2019", "ㄘ")},
        {btnzy27, QT_TRANSLATE_NOOP("frmInput2019", "ㄨ")},
        {btnzy28, QT_TRANSLATE_NOOP("frmInput2019", "ㄜ")},
        {btnzy29, QT_TRANSLATE_NOOP("frmInput2019", "ㄠ")},
        {btnzy30, QT_TRANSLATE_NOOP("frmInput2019", "ㄤ")},
        {btnzy31, QT_TRANSLATE_NOOP("frmInput2019", "ㄈ")},
        {btnzy32, QT_TRANSLATE_NOOP("frmInput2019", "ㄌ")},
        {btnzy33, QT_TRANSLATE_NOOP("frmInput2019", "ㄏ")},
        {btnzy34, QT_TRANSLATE_NOOP("frmInput2019", "ㄒ")},
        {btnzy35, QT_TRANSLATE_NOOP("frmInput2019", "ㄖ")},
        {btnzy36, QT_TRANSLATE_NOOP("frmInput2019", "ㄙ")},
        {btnzy37, QT_TRANSLATE_NOOP("frmInput2019", "ㄩ")},
        {btnzy38, QT_TRANSLATE_NOOP("frmInput2019", "ㄝ")},
        {btnzy39, QT_TRANSLATE_NOOP("frmInput2019", "ㄡ")},
        {btnzy40, QT_TRANSLATE_NOOP("frmInput2019", "ㄥ")},
        {btnChar_2, QT_TRANSLATE_NOOP("frmInput2019", "&&123")},
        {btnYinType, QT_TRANSLATE_NOOP("frmInput2019", "英")},
        {btnSpace_2, QT_TRANSLATE_NOOP("frmInput2019", "空格")},
    };
    for (const auto &k : keys)
        k.key->setText(translated(k.text));
    btnEnter_2->setText(QString());

    labType->setText(translated(QT_TRANSLATE_NOOP("frmInput2019", "中")));
    labType2->setText(translated(QT_TRANSLATE_NOOP("frmInput2019", "返回")));
    for (QLabel *empty : {labPinYin, labMore, lab1, lab2, label_2, label_3, label_4, label_5})
        empty->setText(QString());
}
