#pragma once

#include "shell/JanelaModulo.h"

class QFrame;
class QLabel;
class QPushButton;

// Technical support: when and how the maker's support is reached, a link that
// opens a new e-mail to the support address, and the remote-support installer
// (fetched when missing, checked by its digest, started without waiting).
class TSuporteTecnicoForm1 : public JanelaModulo {
    Q_OBJECT
public:
    explicit TSuporteTecnicoForm1(QWidget* parent = nullptr);
    ~TSuporteTecnicoForm1() override;

    QFrame* Bevel2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* EnderecoEmail; // the support address, selectable
    QPushButton* SpeedButton1;

    void Label5Click();
    void SpeedButton1Click();

    // True while a press of "Conexão Remota" is fetching the installer.
    static bool buscandoInstalador();

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    QSize m_tamanho; // client area: the designed one, or wider when the texts need it
};

// The open support window, empty while it is closed.
extern TSuporteTecnicoForm1* SuporteTecnicoForm1;
