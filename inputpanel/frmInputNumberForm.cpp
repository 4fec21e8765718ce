/*
 * Builds the number pad's widget tree and sets its texts. A container of twelve number keys and
 * one of four function keys sit side by side in one row, and the containers' own size policies
 * divide the width. The keys are created first, then retranslateForm writes their texts, and the
 * name-based slot connection closes the build.
 */
#include "frmInputNumber.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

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
    // The stretch is stored in the widget's own policy, so addWidget needs no factor. With 5 and
    // 2, a pad 400 wide gives about 286 to the number keys and 114 to the function keys.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHorizontalStretch(horizontalStretch);
    w->setSizePolicy(policy);
    return w;
}

} // namespace

void frmInputNumber::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("frmInputNumber"));
    resize(400, 300);
    m_panelLayout = new QVBoxLayout(this);
    m_panelLayout->setObjectName(QStringLiteral("verticalLayout"));
    m_panelLayout->setSpacing(0);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);

    m_keyboard = new QWidget(this);
    m_keyboard->setObjectName(QStringLiteral("widgetNumber"));
    m_keyboardLayout = new QHBoxLayout(m_keyboard);
    m_keyboardLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_keyboardLayout->setSpacing(0);
    m_keyboardLayout->setContentsMargins(0, 0, 0, 0);

    m_numberKeys = container(m_keyboard, "widgetNumberLeft", 5);
    m_numberKeysLayout = new QGridLayout(m_numberKeys);
    m_numberKeysLayout->setObjectName(QStringLiteral("gridLayout"));
    // Read after the layout is installed on its widget, so these are the style's margins. Only the
    // right one is replaced; with the left margin of the function keys set to 0 and no spacing
    // between the containers, the gap is exactly 6.
    const QMargins style = m_numberKeysLayout->contentsMargins();
    m_numberKeysLayout->setContentsMargins(style.left(), style.top(), 6, style.bottom());
    {
        QPushButton **keys[] = {&m_key7, &m_key8, &m_key9, &m_key4, &m_key5, &m_key6, &m_key1, &m_key2, &m_key3, &m_key0, &m_keyDot, &m_keyDash};
        const char *names[] = {"btn7", "btn8", "btn9", "btn4", "btn5", "btn6",
                               "btn1", "btn2", "btn3", "btn0", "btnDot", "btnDash"};
        for (int i = 0; i < 12; ++i) {
            *keys[i] = key(m_numberKeys, names[i]);
            // Three keys per row in table order: i = 3 puts 4 at the start of the second row, and
            // i = 10 puts the dot in row 3, column 1.
            m_numberKeysLayout->addWidget(*keys[i], i / 3, i % 3);
        }
    }
    m_keyboardLayout->addWidget(m_numberKeys);

    m_functionKeys = container(m_keyboard, "widgetNumberRight", 2);
    m_functionKeysLayout = new QVBoxLayout(m_functionKeys);
    m_functionKeysLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    const QMargins styleRight = m_functionKeysLayout->contentsMargins();
    m_functionKeysLayout->setContentsMargins(0, styleRight.top(), styleRight.right(), styleRight.bottom());
    {
        QPushButton **keys[] = {&m_deleteKey, &m_spaceKey, &m_enterKey, &m_closeKey};
        const char *names[] = {"btnDelete", "btnSpace", "btnEnter", "btnClose"};
        for (int i = 0; i < 4; ++i) {
            *keys[i] = key(m_functionKeys, names[i]);
            // The order of the table is the order from top to bottom, and initClicked pairs the
            // same four members with its list by position.
            m_functionKeysLayout->addWidget(*keys[i]);
        }
    }
    m_keyboardLayout->addWidget(m_functionKeys);
    m_panelLayout->addWidget(m_keyboard);

    // Both calls need the finished tree: the first writes through the key pointers, the second
    // looks children up by object name.
    retranslateForm();
    QMetaObject::connectSlotsByName(this);
}

void frmInputNumber::retranslateForm()
{
    const auto translated = [](const char *text) { return QCoreApplication::translate("frmInputNumber", text); };
    setWindowTitle(translated(QT_TRANSLATE_NOOP("frmInputNumber", "Form")));
    const struct
    {
        QPushButton *key;
        const char *text;
    } keys[] = {
        {m_key7, QT_TRANSLATE_NOOP("frmInputNumber", "7")},
        {m_key8, QT_TRANSLATE_NOOP("frmInputNumber", "8")},
        {m_key9, QT_TRANSLATE_NOOP("frmInputNumber", "9")},
        {m_key4, QT_TRANSLATE_NOOP("frmInputNumber", "4")},
        {m_key5, QT_TRANSLATE_NOOP("frmInputNumber", "5")},
        {m_key6, QT_TRANSLATE_NOOP("frmInputNumber", "6")},
        {m_key1, QT_TRANSLATE_NOOP("frmInputNumber", "1")},
        {m_key2, QT_TRANSLATE_NOOP("frmInputNumber", "2")},
        {m_key3, QT_TRANSLATE_NOOP("frmInputNumber", "3")},
        {m_key0, QT_TRANSLATE_NOOP("frmInputNumber", "0")},
        {m_keyDot, QT_TRANSLATE_NOOP("frmInputNumber", ".")},
        {m_keyDash, QT_TRANSLATE_NOOP("frmInputNumber", "-")},
        {m_deleteKey, QT_TRANSLATE_NOOP("frmInputNumber", "删除")},
        {m_spaceKey, QT_TRANSLATE_NOOP("frmInputNumber", "空格")},
        {m_enterKey, QT_TRANSLATE_NOOP("frmInputNumber", "回车")},
        {m_closeKey, QT_TRANSLATE_NOOP("frmInputNumber", "关闭")},
    };
    // The text of a number key is more than a caption: btnClicked sends it on as the typed text,
    // so a translation of a digit would change what is reported.
    for (const auto &k : keys)
        k.key->setText(translated(k.text));
}
