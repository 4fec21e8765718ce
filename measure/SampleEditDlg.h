#pragma once

#include "ui/IDialogWidget.h"

#include <QPointer>

class QButtonGroup;
class SampleInfoModel;
class Ui_SampleEditDlg;

// The sample editor (dialog 0): the sample id and the test panel of one well of the measurement screen. The panels
// stand as radio buttons on one page per species; one exclusive group holds them all with the panel number as the
// button id, so exactly one panel is chosen at any time. The dialog edits the screen's own record of the well and
// writes it at most once, right before it asks for the screen to be refreshed; every way out sends one event.
class SampleEditDlg : public IDialogWidget
{
    Q_OBJECT
public:
    explicit SampleEditDlg(QWidget *parent = nullptr);
    ~SampleEditDlg() override;

    // Scrolls a species page's list by dragging; never takes the event.
    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    // The payload is the well (SampleRecordRef): its FAM record and its index.
    void updateDialog(QVariant payload) override;

    void on_btnSave_clicked();
    void on_btnCancel_clicked();
    void on_item_page1_clicked();
    void on_item_page2_clicked();
    void on_btnClear_clicked();
    void on_item_page3_clicked();
    void on_item_page4_clicked();

private:
    // Shows a species page, makes its tab the disabled one, puts its list back at the top and chooses its first panel.
    void showPage(int page);
    // Chooses a panel; one without a button here chooses panel 0.
    void selectPanel(int panel);
    // The notice of a kit that does not fit into the row from this well on; empty when the panel fits.
    QString kitRefusal(int panel) const;
    // Whether the text is made of blanks (U+0020) alone.
    static bool isBlankOnly(const QString &text);

    QButtonGroup *m_panelGroup;
    Ui_SampleEditDlg *ui;
    QPointer<SampleInfoModel> m_pSampleInfo;
    quint8 m_location = 0;
    // Drag scrolling: the y last taken as reference (kept from one drag to the next), the y of the current move,
    // their difference, and the direction of the drag (true while y grows).
    qint64 m_dragLastY = 0;
    qint64 m_dragCurY = 0;
    qint64 m_dragStep = 0;
    bool m_dragDown = false;
};
