#pragma once

#include "shell/JanelaModulo.h"

#include <QElapsedTimer>
#include <QStringList>
#include <functional>
#include <optional>

class ClienteSmtp;
class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QMenu;
class QMenuBar;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;

// "Enviar E-mail": composes one message and sends it by SMTP through the
// chosen account, or hands it to the desktop's mail program for an account in
// the "OutLook" mode; then remembers the recipients and closes.
//
// Opened by the quote completion:
//   1. position MD->Query1 on the client (its contacts fill the "Para:" list);
//   2. TEnviarEmailForm1* w = TEnviarEmailForm1::abre();
//   3. w->preenche({copia, linhasDoCorpo, assunto, anexos});
//   4. connect w's fechada() signal (JanelaModulo) to the wizard's reset.
class TEnviarEmailForm1 : public JanelaModulo {
    Q_OBJECT
public:
    // What a caller fills after opening the window.
    struct Preenchimento {
        QString copia;           // text of "C/C.:" (replaces it; empty empties it)
        QStringList linhasCorpo; // appended to the body, in order
        QString assunto;         // "Assunto:"
        QString anexos;          // "Anexar:": one path, or two joined by ";"
    };

    explicit TEnviarEmailForm1(QWidget* parent = nullptr);
    ~TEnviarEmailForm1() override;

    // Creates and shows the window (its lists are filled by the time it
    // returns) or brings the open one to the front.
    static TEnviarEmailForm1* abre();
    // Sets the copy text, the body lines (replacing the body), the subject and
    // the attachments, and brings the window to the front. A window already
    // filled for an earlier completion first fills its lists again for the
    // client now in MD->Query1, as a new window would.
    void preenche(const Preenchimento& dados);

    // Fill the lists: senders, the client's contacts first, then (apart,
    // after a separator) the remembered addresses. The client is the one of
    // MD->Query1 at the first filling; later fillings keep to it, so they work
    // after the quote wizard has closed its search.
    void PreencheListas();
    // The contacts of the client at the head of the "Para:" list.
    int contatosDoCliente() const { return m_contatos; }
    // Remembers the To and copy addresses (only the send calls it).
    void GravaEmailsDigitados();

    QMenu* Ferramentas1;
    QAction* CadastrodeEmail1;
    QAction* Excluiremailsdigitados1;
    QFrame* Panel1;
    QComboBox* ComboBox1; // "De:"
    QComboBox* ComboBox2; // "Para:"
    QComboBox* ComboBox3; // "C/C.:"
    QLineEdit* Edit1;     // "Assunto:"
    QLineEdit* Edit2;     // "Anexar:"
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QPushButton* Button1;
    QPushButton* Button2;       // "Cancelar", shown while a send waits for the server
    QPlainTextEdit* Memo1;      // body
    QPlainTextEdit* Memo2;      // log
    QLabel* LabelEspera;        // in the status bar: the step waited for
    QProgressBar* ProgressBar1; // in the status bar: the message's bytes
    ClienteSmtp* IdSMTP1;

    // The attachment dialog; tests replace it. Gets the window and the start
    // folder, returns the chosen path or an empty text.
    static std::function<QString(QWidget*, const QString&)> escolheArquivo;

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void montaTela();
    void FormShow() override;
    void FormClose() override;
    bool ComboBox1Exit();     // sender check; false when not an account
    void SpeedButton1Click(); // copy picker
    void SpeedButton2Click(); // attachment dialog
    void CadastrodeEmail1Click();
    void Excluiremailsdigitados1Click();
    void Button1Click(); // "Enviar"
    void Button2Click(); // "Cancelar"
    bool localizaConta(const QString& email);
    void mostraEnvio(bool enviando);
    void mostraEspera();

    bool m_conferirRemetente = false; // focus left "De:", check pending
    bool m_enviando = false;
    bool m_preenchida = false;       // a completion already filled it
    std::optional<int> m_codCliente; // whose contacts fill "Para:"
    int m_contatos = 0;
    QString m_etapa; // what the send waits for
    QElapsedTimer m_relogioEtapa;
    QTimer* m_tique = nullptr;
};

extern TEnviarEmailForm1* EnviarEmailForm1;
