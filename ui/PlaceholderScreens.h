#pragma once

#include "FunWidgetFactory.h"
#include "IDialogWidget.h"
#include "IFunWidget.h"

#include <QHash>
#include <QVariant>

// Stand-ins for the screens and dialogs whose own classes are not in the program yet. Each keeps the number, the
// title and the leaving behaviour of the screen it stands for, so that navigation behaves as it will with the real
// screen; the real class takes over the number by registering itself.
class PlaceholderScreen : public IFunWidget
{
    Q_OBJECT
public:
    // The single stand-in of the number, made on first use (null for a number without a screen).
    static PlaceholderScreen *instance(int type);
    // Whether a number's stand-in is kept hidden or destroyed when it is left.
    static FunWidgetFactory::Lifetime lifetimeOf(int type);

    ~PlaceholderScreen() override;

    int widgetType() const { return m_type; }

    void initWidget() override;
    QString getNameStr() override;
    void quit() override;

protected:
    explicit PlaceholderScreen(int type);

private:
    friend class TestAccess;
    // The stand-ins made so far, by number.
    static QHash<int, PlaceholderScreen *> &instances();

    const int m_type;
};

class PlaceholderDialog : public IDialogWidget
{
    Q_OBJECT
public:
    explicit PlaceholderDialog(int type, QWidget *parent = nullptr);

    int dialogType() const { return m_type; }
    QVariant payload() const { return m_payload; }

    void updateDialog(QVariant payload) override;

private:
    const int m_type;
    QVariant m_payload;
};
