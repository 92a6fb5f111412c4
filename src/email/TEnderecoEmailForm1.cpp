/*
 * Modal dialog that offers the remembered addresses in an editable combo box, where one can be
 * picked, typed or deleted. Each time the program shows it the list is read again from the table,
 * and so it is after a deletion. Its only result is the text of the combo box, which the caller
 * reads after exec returns and before the dialog object is destroyed.
 */
#include "email/TEnderecoEmailForm1.h"

#include "data/MD.h"
#include "email/ListasEmail.h"
#include "ui/Aplicacao.h"
#include "ui/Controles.h"
#include "ui/Dialogos.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

TEnderecoEmailForm1* EnderecoEmailForm1 = nullptr;

TEnderecoEmailForm1::TEnderecoEmailForm1(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("EnderecoEmailForm1"));
    setWindowTitle(QStringLiteral("Endereço de e-mail"));
    setModal(true);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(8, 8, 8, 0);
    auto* rotulo = new QLabel(QStringLiteral("Endereço"), this);
    raiz->addWidget(rotulo);
    auto* linha = new QHBoxLayout;
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Pressing Enter on a typed text adds nothing to the list, which therefore shows only stored
    // addresses.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    QFont courier(QStringLiteral("Courier New"));
    courier.setStyleHint(QFont::TypeWriter);
    ComboBox1->setFont(courier);
    rotulo->setBuddy(ComboBox1);
    linha->addWidget(ComboBox1, 1);
    BitBtn1 = new QPushButton(QStringLiteral("&OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // Keeps Enter in the combo box from pressing a button; the same goes for the delete button
    // below.
    BitBtn1->setAutoDefault(false);
    linha->addWidget(BitBtn1);
    SpeedButton1 = new QPushButton(QStringLiteral("&Excluir"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setAutoDefault(false);
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    linha->addWidget(SpeedButton1);
    raiz->addLayout(linha);
    raiz->addStretch(1);
    StatusBar1 = barraStatus(this);
    raiz->addWidget(StatusBar1);
    resize(544, 132);
    // Needs the size set just above. With an available area of 1920 x 1080 at the origin and a
    // dialog of 544 x 132, the centres are (959, 539) and (271, 65), so the corner goes to (688,
    // 474).
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());

    connect(BitBtn1, &QPushButton::clicked, this, trata(this, &TEnderecoEmailForm1::BitBtn1Click));
    connect(SpeedButton1, &QPushButton::clicked, this,
            trata(this, &TEnderecoEmailForm1::SpeedButton1Click));
}

void TEnderecoEmailForm1::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, as when a minimised window is restored;
    // reloading then would wipe the text already chosen.
    if (!event->spontaneous())
        protegido([this] { FormShow(); });
}

void TEnderecoEmailForm1::FormShow() {
    ComboBox1->clear();
    db::Table& t = MD->TbCadEmailDig;
    t.open();
    QStringList lista;
    for (t.first(); !t.eof(); t.next()) {
        const QString e = t.fieldByName(QStringLiteral("Email")).asString();
        // Stored addresses that differ only in letter case appear once, in the spelling of the
        // first row read.
        if (!listasemail::contem(lista, e))
            lista << e;
    }
    ComboBox1->addItems(lista);
    // Filling an empty combo box makes its first entry current; this undoes it, so that no address
    // is taken without being chosen.
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->clearEditText();
    ComboBox1->setFocus();
}

// Only closes the dialog: the caller looks at the text of the combo box, not at the result of
// exec.
void TEnderecoEmailForm1::BitBtn1Click() {
    accept();
}

// Deletes the address shown in the combo box (its first stored row).
void TEnderecoEmailForm1::SpeedButton1Click() {
    db::Table& t = MD->TbCadEmailDig;
    if (!t.active() || t.isEmpty())
        return;
    if (!dialogos::confirma(QStringLiteral("Confirma a Exclusão do Registro?")))
        return;
    const QString mostrado = ComboBox1->currentText();
    // The text may be typed and match no row. Deleting only after locate has found it keeps the
    // table's current row, some other address, from being removed instead.
    if (!mostrado.isEmpty() && t.locate(QStringLiteral("Email"), mostrado))
        t.deleteRecord();
    FormShow();
}
