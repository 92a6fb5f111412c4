/*
 * Works on the texts of a message: splits address lists, gathers the addresses to be remembered,
 * picks the attachments and completes the body. The functions share no state, and each returns a
 * new value without changing what it was given.
 */
#include "email/ListasEmail.h"

#include "data/Rotinas.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace listasemail {

QStringList enderecos(const QString& texto) {
    static const QRegularExpression separador(QStringLiteral("[;,]"));
    QStringList saida;
    for (const QString& parte : texto.split(separador)) {
        const QString e = parte.trimmed();
        if (!e.isEmpty())
            saida << e;
    }
    return saida;
}

bool contem(const QStringList& lista, const QString& endereco) {
    return lista.contains(endereco, Qt::CaseInsensitive);
}

QStringList candidatosGravacao(const QString& textoPara, const QString& textoCopia,
                               const QStringList& listaPara, const QStringList& listaCopia) {
    const QString sep = QStringLiteral(";");
    QStringList todos;
    // Takes up to three fields from each typed text, "To" before copy. The lists follow, and there
    // the first field of every entry in a list comes before the second field of any.
    for (const QString& texto : {textoPara, textoCopia})
        for (int parte = 1; parte <= 3; ++parte)
            todos << ExtraiCampo(parte, sep, texto);
    for (const QStringList* lista : {&listaPara, &listaCopia})
        for (int parte = 1; parte <= 3; ++parte)
            for (const QString& entrada : *lista)
                todos << ExtraiCampo(parte, sep, entrada);
    // " b@y.com" and "b@y.com" are one address: remembered once, without blanks.
    QStringList saida;
    for (const QString& c : std::as_const(todos))
        if (const QString e = c.trimmed(); !e.isEmpty())
            saida << e;
    return saida;
}

QStringList anexos(const QString& campo) {
    QStringList saida;
    if (campo.isEmpty())
        return saida;
    const QString sep = QStringLiteral(";");
    // At most two paths are taken, each only when it names an existing file; a folder or a missing
    // file is left out without an error.
    const QString primeiro = ExtraiCampo(1, sep, campo);
    if (!primeiro.isEmpty() && QFileInfo(primeiro).isFile())
        saida << primeiro;
    const QString segundo = ExtraiCampo(2, sep, campo);
    if (!segundo.isEmpty() && QFileInfo(segundo).isFile())
        saida << segundo;
    return saida;
}

QString corpoComCredito(const QString& texto) {
    QString t = texto;
    // Line ends are brought to one form first, so the split leaves no stray "\r" and the join
    // writes "\r\n" throughout.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList linhas;
    // Splitting an empty text would give one empty line, so it is skipped and the credit then
    // follows exactly four line breaks.
    if (!t.isEmpty())
        linhas = t.split(QLatin1Char('\n'));
    // The text "Oi" gives "Oi", four empty lines and the credit, with five line breaks between the
    // two.
    for (int i = 0; i < 4; ++i)
        linhas << QString();
    linhas << kCredito;
    return linhas.join(QStringLiteral("\r\n"));
}

} // namespace listasemail
