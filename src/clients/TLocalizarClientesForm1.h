#pragma once

#include "shell/JanelaModulo.h"

#include <QSet>

class GradeDados;
class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;

// The client search: finds clients while the user types (name, trade name or
// code) and hands the highlighted one back to the client registry.
class TLocalizarClientesForm1 : public JanelaModulo {
    Q_OBJECT
public:
    explicit TLocalizarClientesForm1(QWidget* parent = nullptr);
    ~TLocalizarClientesForm1() override;

    QGroupBox* GroupBox1;
    QLineEdit* Edit1;
    GradeDados* DBGrid1;
    QPushButton* BitBtn2;

protected:
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    void FormShow() override;
    void FormClose() override;
    void centraNaTela();
    void Edit1KeyUp();
    void Edit1Change();
    void BitBtn2Click(); // the choice ("&OK", "&Sair", Esc)

    QSet<int> m_teclasNaCaixa; // keys pressed in Edit1 and not yet released
};

extern TLocalizarClientesForm1* LocalizarClientesForm1;
