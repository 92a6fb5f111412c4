#pragma once

#include <QLabel>
#include <QWidget>

// Splash window shown while the main window prepares itself.
class TTelaInicioForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TTelaInicioForm1(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;

    // Shows the window centred on the screen and paints it at once.
    void mostraJa();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

extern TTelaInicioForm1* TelaInicioForm1;
