#include "ui/CaixasTexto.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

ValidadorCaixa::ValidadorCaixa(bool maiusculas, QObject* parent)
    : QValidator(parent), m_maiusculas(maiusculas) {}

QValidator::State ValidadorCaixa::validate(QString& texto, int& posicao) const {
    const auto converte = [this](const QString& t) {
        return m_maiusculas ? t.toUpper() : t.toLower();
    };
    const QString convertido = converte(texto);
    if (convertido == texto)
        return Acceptable;
    // Some letters change length with their case (ß -> SS, the ligature ﬁ ->
    // FI): the cursor stays after what was before it, and a text that would
    // no longer fit the box's field is refused rather than cut.
    const auto* caixa = qobject_cast<const QLineEdit*>(parent());
    if (caixa && convertido.size() > caixa->maxLength())
        return Invalid;
    posicao = int(converte(texto.left(posicao)).size());
    texto = convertido;
    return Acceptable;
}

QFont fonteFixa() {
    // The system's fixed font decides only the size: its family depends on
    // the fonts installed (some report themselves as not fixed pitch), and
    // the windows are designed for Courier New's metrics. Debian's
    // metric-compatible stand-in comes second.
    QFont fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fonte.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono")});
    fonte.setStyleHint(QFont::TypeWriter);
    fonte.setFixedPitch(true);
    return fonte;
}

void usaFonteFixa(QWidget* janela) {
    const QFont fixa = fonteFixa();
    for (QLineEdit* e : janela->findChildren<QLineEdit*>())
        e->setFont(fixa);
    for (QComboBox* c : janela->findChildren<QComboBox*>())
        c->setFont(fixa);
}

namespace {

// Keeps a grid's columns fitted to its rows and its width.
class AjusteColunas : public QObject {
public:
    AjusteColunas(QTableView* grade, const QVector<int>& caracteres)
        : QObject(grade), m_grade(grade), m_caracteres(caracteres) {
        setObjectName(QStringLiteral("AjusteColunas"));
        QAbstractItemModel* m = grade->model();
        connect(m, &QAbstractItemModel::modelReset, this, &AjusteColunas::agenda);
        connect(m, &QAbstractItemModel::layoutChanged, this, &AjusteColunas::agenda);
        connect(m, &QAbstractItemModel::rowsInserted, this, &AjusteColunas::agenda);
        connect(m, &QAbstractItemModel::rowsRemoved, this, &AjusteColunas::agenda);
        connect(m, &QAbstractItemModel::dataChanged, this, &AjusteColunas::agenda);
        m_viewport = grade->viewport();
        m_viewport->installEventFilter(this);
        ajusta();
    }

    // The text as the cell shows it: a column's delegate may format the
    // value ("480,5" shown as "480,50").
    QString textoMostrado(const QModelIndex& i) const {
        const QVariant valor = i.data();
        if (auto* d = qobject_cast<QStyledItemDelegate*>(m_grade->itemDelegateForIndex(i)))
            return d->displayText(valor, m_grade->locale());
        return valor.toString();
    }

    void ajusta() {
        m_agendado = false;
        QAbstractItemModel* m = m_grade->model();
        const QFontMetrics fm = m_grade->fontMetrics();
        const QFontMetrics fmTitulo = m_grade->horizontalHeader()->fontMetrics();
        const int letra = fm.horizontalAdvance(QLatin1Char('M'));
        const int margem = 12;
        const int n = int(m_caracteres.size());
        QVector<int> larg(n), piso(n);
        // The rows on screen (and a few beyond) are what the user sees.
        const int linhas = std::min(m->rowCount(), kLinhasMedidas);
        for (int c = 0; c < n; ++c) {
            const int titulo =
                fmTitulo.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 16;
            const int campo = m_caracteres[c] * letra + margem;
            int conteudo = 0;
            for (int r = 0; r < linhas; ++r)
                conteudo = std::max(conteudo,
                                    fm.horizontalAdvance(textoMostrado(m->index(r, c))) + margem);
            larg[c] = std::max(titulo, std::min(conteudo, campo));
            // Short fields stay whole; long texts may give room down to their title.
            piso[c] = m_caracteres[c] <= kCampoCurto ? larg[c] : titulo;
        }
        int excesso = 0;
        for (int c = 0; c < n; ++c)
            excesso += larg[c];
        excesso -= m_grade->viewport()->width();
        // Take from the widest long column first, a pixel at a time.
        while (excesso > 0) {
            int maior = -1;
            for (int c = 0; c < n; ++c)
                if (larg[c] > piso[c] && (maior < 0 || larg[c] > larg[maior]))
                    maior = c;
            if (maior < 0)
                break;
            --larg[maior];
            --excesso;
        }
        for (int c = 0; c < n; ++c)
            m_grade->setColumnWidth(c, larg[c]);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        // Compared with the pointer kept at the start: the viewport still sends
        // events while the grid is being destroyed, when the grid is no longer
        // a scroll area to ask.
        if (objeto == m_viewport && evento->type() == QEvent::Resize)
            agenda();
        return QObject::eventFilter(objeto, evento);
    }

private:
    static constexpr int kLinhasMedidas = 200;
    static constexpr int kCampoCurto = 20;

    void agenda() {
        if (m_agendado)
            return;
        m_agendado = true;
        QMetaObject::invokeMethod(this, &AjusteColunas::ajusta, Qt::QueuedConnection);
    }

    QTableView* m_grade;
    QObject* m_viewport = nullptr;
    QVector<int> m_caracteres;
    bool m_agendado = false;
};

} // namespace

void defineLarguras(QTableView* grade, const QVector<int>& caracteres) {
    grade->setFont(fonteFixa());
    grade->horizontalHeader()->setStretchLastSection(false);
    grade->setTextElideMode(Qt::ElideRight);
    for (QObject* filho : grade->children())
        if (filho->objectName() == QLatin1String("AjusteColunas"))
            delete filho;
    new AjusteColunas(grade, caracteres);
}

void larguraDaMascara(QLineEdit* caixa) {
    const int texto = caixa->fontMetrics().horizontalAdvance(caixa->displayText());
    caixa->setMinimumWidth(texto + 16);
    caixa->setMaximumWidth(texto + 16);
}
