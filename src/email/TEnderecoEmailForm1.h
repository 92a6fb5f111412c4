#pragma once

#include <QDialog>

class QComboBox;
class QPushButton;
class QStatusBar;

// "Endereço de e-mail": modal picker of a remembered address for the copy
// field; the caller takes the text of ComboBox1 when it closes.
class TEnderecoEmailForm1 : public QDialog {
    Q_OBJECT
public:
    explicit TEnderecoEmailForm1(QWidget* parent = nullptr);

    QComboBox* ComboBox1;
    QPushButton* BitBtn1;      // "&OK"
    QPushButton* SpeedButton1; // "&Excluir"
    QStatusBar* StatusBar1;

    // Lists every remembered address once (letter case ignored), empties the
    // text and puts the focus on the combo box.
    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BitBtn1Click();
    void SpeedButton1Click();
};

extern TEnderecoEmailForm1* EnderecoEmailForm1;
