#pragma once

#include "shell/JanelaModulo.h"

class QAction;
class QGroupBox;
class QMenu;
class QMenuBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

// The label menu: the user picks issuer labels (which opens the issuer
// window) or the labels of a kind of client (which shows their preview).
class TMenuImpEtiquetasForm1 : public JanelaModulo {
    Q_OBJECT
public:
    explicit TMenuImpEtiquetasForm1(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QRadioButton* RadioButton1; // "Etiquetas do Emitente"
    QRadioButton* RadioButton2; // "Etiquetas P.F."
    QRadioButton* RadioButton3; // "Etiquetas P.J."
    QRadioButton* RadioButton4; // "Etiquetas de todos os Clientes"
    QPushButton* SpeedButton1;  // "&OK"

private:
    void montaTela();
    void FormShow() override;
    void SpeedButton1Click();
};

extern TMenuImpEtiquetasForm1* MenuImpEtiquetasForm1;
