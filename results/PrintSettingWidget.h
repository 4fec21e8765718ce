#pragma once

#include "ui/IFunWidget.h"

class Ui_PrintSettingWidget;

// The print settings (screen 11): the report title, the print device and the print mode. Nothing is stored while
// the user edits; leaving the screen asks once whether to keep the changes and writes each changed value with its
// operation-log entry. The screen is made anew for every visit, so it always starts from the stored values.
class PrintSettingWidget : public IFunWidget
{
    Q_OBJECT
public:
    // The longest title the report takes.
    static constexpr int TitleMaxLength = 50;

    static PrintSettingWidget *GetInstance();
    ~PrintSettingWidget() override;

    void initPrintDevice();
    void initPrintMode();

public Q_SLOTS:
    void initWidget() override;
    void updateWidget(QVariant value) override;
    void quit() override;
    QString getNameStr() override;

    void on_ch_titleLineEdit_textEdited(const QString &text);

private:
    PrintSettingWidget();

    Ui_PrintSettingWidget *ui;
    // The values as loaded when the screen was shown; before that they match the empty form, so leaving a screen
    // that was never shown asks nothing.
    QString m_title;
    int m_device = -1;
    int m_mode = -1;

    static PrintSettingWidget *m_pInstance;
};
