#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>

// Wait-message window, shown by a caller during a long step. Protocol:
// CriaMensagemEspera() (creates, shows and paints it), the long step, then
// LiberaMensagemEspera(). Closed while shown (Alt+F4), it frees itself and the
// caller's release then does nothing.
class TMensagemEsperaForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TMensagemEsperaForm1(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr;
};

// Empty while no wait-message window exists (a destroyed window empties it).
extern QPointer<TMensagemEsperaForm1> MensagemEsperaForm1;

void CriaMensagemEspera();
void LiberaMensagemEspera();

// The protocol around one step, released on every way out.
class MensagemEspera {
public:
    MensagemEspera() { CriaMensagemEspera(); }
    ~MensagemEspera() { LiberaMensagemEspera(); }
    MensagemEspera(const MensagemEspera&) = delete;
    MensagemEspera& operator=(const MensagemEspera&) = delete;
};
