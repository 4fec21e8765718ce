#include "frmInputNumberForm.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {

QPushButton *key(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return b;
}

QWidget *container(QWidget *parent, const char *name, int horizontalStretch)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QLatin1String(name));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(horizontalStretch);
    w->setSizePolicy(policy);
    return w;
}

} // namespace

void Ui_frmInputNumber::setupUi(QWidget *frmInputNumber)
{
    if (frmInputNumber->objectName().isEmpty())
        frmInputNumber->setObjectName(QStringLiteral("frmInputNumber"));
    frmInputNumber->resize(400, 300);
    verticalLayout = new QVBoxLayout(frmInputNumber);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    widgetNumber = new QWidget(frmInputNumber);
    widgetNumber->setObjectName(QStringLiteral("widgetNumber"));
    horizontalLayout = new QHBoxLayout(widgetNumber);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    widgetNumberLeft = container(widgetNumber, "widgetNumberLeft", 5);
    gridLayout = new QGridLayout(widgetNumberLeft);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    const QMargins style = gridLayout->contentsMargins();
    gridLayout->setContentsMargins(style.left(), style.top(), 6, style.bottom());
    {
        QPushButton **keys[] = {&btn7, &btn8, &btn9, &btn4, &btn5, &btn6, &btn1, &btn2, &btn3, &btn0, &btnDot, &btnDash};
        const char *names[] = {"btn7", "btn8", "btn9", "btn4", "btn5", "btn6",
                               "btn1", "btn2", "btn3", "btn0", "btnDot", "btnDash"};
        for (int i = 0; i < 12; ++i) {
            *keys[i] = key(widgetNumberLeft, names[i]);
            gridLayout->addWidget(*keys[i], i / 3, i % 3);
        }
    }
    horizontalLayout->addWidget(widgetNumberLeft);

    widgetNumberRight = container(widgetNumber, "widgetNumberRight", 2);
    verticalLayout_2 = new QVBoxLayout(widgetNumberRight);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    const QMargins styleRight = verticalLayout_2->contentsMargins();
    verticalLayout_2->setContentsMargins(0, styleRight.top(), styleRight.right(), styleRight.bottom());
    {
        QPushButton **keys[] = {&btnDelete, &btnSpace, &btnEnter, &btnClose};
        const char *names[] = {"btnDelete", "btnSpace", "btnEnter", "btnClose"};
        for (int i = 0; i < 4; ++i) {
            *keys[i] = key(widgetNumberRight, names[i]);
            verticalLayout_2->addWidget(*keys[i]);
        }
    }
    horizontalLayout->addWidget(widgetNumberRight);
    verticalLayout->addWidget(widgetNumber);

    retranslateUi(frmInputNumber);
    QMetaObject::connectSlotsByName(frmInputNumber);
}

void Ui_frmInputNumber::retranslateUi(QWidget *frmInputNumber)
{
    const auto translated = [](const char *text) { return QCoreApplication::translate("frmInputNumber", text); };
    frmInputNumber->setWindowTitle(translated(QT_TRANSLATE_NOOP("frmInputNumber", "Form")));
    const struct
    {
        QPushButton *key;
        const char *text;
    } keys[] = {
        {btn7, QT_TRANSLATE_NOOP("frmInputNumber", "7")},
        {btn8, QT_TRANSLATE_NOOP("frmInputNumber", "8")},
        {btn9, QT_TRANSLATE_NOOP("frmInputNumber", "9")},
        {btn4, QT_TRANSLATE_NOOP("frmInputNumber", "4")},
        {btn5, QT_TRANSLATE_NOOP("frmInputNumber", "5")},
        {btn6, QT_TRANSLATE_NOOP("frmInputNumber", "6")},
        {btn1, QT_TRANSLATE_NOOP("frmInputNumber", "1")},
        {btn2, QT_TRANSLATE_NOOP("frmInputNumber", "2")},
        {btn3, QT_TRANSLATE_NOOP("frmInputNumber", "3")},
        {btn0, QT_TRANSLATE_NOOP("frmInputNumber", "0")},
        {btnDot, QT_TRANSLATE_NOOP("frmInputNumber", ".")},
        {btnDash, QT_TRANSLATE_NOOP("frmInputNumber", "-")},
        {btnDelete, QT_TRANSLATE_NOOP("frmInputNumber", "删除")},
        {btnSpace, QT_TRANSLATE_NOOP("frmInputNumber", "空格")},
        {btnEnter, QT_TRANSLATE_NOOP("frmInputNumber", "回车")},
        {btnClose, QT_TRANSLATE_NOOP("frmInputNumber", "关闭")},
    };
    for (const auto &k : keys)
        k.key->setText(translated(k.text));
}
