#pragma once
// The start-up agreement: the terms of use as one picture, and the buttons to
// agree or not. Closing it any other way counts as not agreeing.
#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;

class TFormDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFormDlg(QWidget *parent = nullptr);

    QLabel *agreementImage = nullptr;
    QPushButton *agreeButton = nullptr;   // "同意する"
    QPushButton *declineButton = nullptr; // "同意しない"

    // True unless "同意する" was pressed since the dialog was last shown.
    bool DLGCANCEL = true;

    void FormShow();
    void agreeButtonClick();
    void declineButtonClick();

protected:
    void showEvent(QShowEvent *event) override;
};

// The agreement picture, 600 x 420: a welcome line, the rights notice and the
// disclaimer.
QImage AgreementPicture();
