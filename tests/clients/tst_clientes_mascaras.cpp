/*
 * Checks how CPF and CNPJ values travel between the database and a masked box, and what the boxes
 * accept from the keyboard. A value has two forms of equal layout: the edit form marks a gap with
 * an underscore, the stored form with a space, and a wholly blank box is stored as an empty
 * string. textoEdicao turns the stored form into the edit form and formaGravada turns it back, and
 * the round-trip tests join the two through a real QLineEdit. The last tests cover the typing
 * rules, which come from the input mask and a validator together.
 */
#include "Principal.h"

#include "clients/CaixasDocumento.h"
#include "clients/DocumentoMascarado.h"
#include "data/Rotinas.h"
#include "ui/CaixasTexto.h"

#include <QKeyEvent>
#include <QLineEdit>

// Stored forms of the CPF and CNPJ boxes and the boxes' own behaviour.
class TesteMascaras : public QObject {
    Q_OBJECT
private slots:
    void formaGravada_data() {
        QTest::addColumn<QString>("edicao");
        QTest::addColumn<QString>("emBranco");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<bool>("branco");
        const QString cpf = kCpfEmBranco;
        const QString cnpj = kCnpjEmBranco;
        // An untouched box is stored as "", never as a row of separators, so a client without a
        // CPF has an empty value.
        QTest::newRow("cpf em branco") << cpf << cpf << "" << true;
        QTest::newRow("sem texto") << "" << cpf << "" << true;
        QTest::newRow("cpf completo") << "529.982.247-25" << cpf << "529.982.247-25" << false;
        // Gaps keep their place as spaces. Both forms are 14 characters long, so each digit can go
        // back to the position where it was typed.
        QTest::newRow("cpf parcial") << "529.98_.___-__" << cpf << "529.98 .   -  " << false;
        QTest::newRow("cpf lacuna no meio") << "5_9.982.247-25" << cpf << "5 9.982.247-25" << false;
        QTest::newRow("cpf so o ultimo") << "___.___.___-_5" << cpf << "   .   .   - 5" << false;
        QTest::newRow("cnpj em branco") << cnpj << cnpj << "" << true;
        QTest::newRow("cnpj numerico")
            << "11.222.333/0001-81" << cnpj << "11.222.333/0001-81" << false;
        QTest::newRow("cnpj alfanumerico")
            << "12.ABC.345/01DE-35" << cnpj << "12.ABC.345/01DE-35" << false;
        QTest::newRow("cnpj parcial")
            << "12.AB_.___/____-__" << cnpj << "12.AB .   /    -  " << false;
        // The CPF blank text is not blank for the CNPJ box, and the other way round.
        QTest::newRow("mascara trocada") << cpf << cnpj << "   .   .   -  " << false;
    }
    void formaGravada() {
        QFETCH(QString, edicao);
        QFETCH(QString, emBranco);
        QFETCH(QString, gravado);
        QFETCH(bool, branco);
        QCOMPARE(mascaraEmBranco(edicao, emBranco), branco);
        // The :: is needed because this slot has the same name as the function it tests and would
        // hide it.
        QCOMPARE(::formaGravada(edicao, emBranco), gravado);
    }

    void textoEdicao_data() {
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("emBranco");
        QTest::addColumn<QString>("edicao");
        QTest::newRow("vazio") << "" << kCpfEmBranco << kCpfEmBranco;
        // Spaces and separators alone are read as blank as well, and so is an empty value.
        QTest::newRow("so brancos") << "   .   .   -  " << kCpfEmBranco << kCpfEmBranco;
        QTest::newRow("completo") << "529.982.247-25" << kCpfEmBranco << "529.982.247-25";
        QTest::newRow("parcial") << "529.98 .   -  " << kCpfEmBranco << "529.98_.___-__";
        // Spaces become underscores only in a value that already has the mask's layout. Eleven
        // bare digits have no separators, so they pass through unchanged and the box's mask has to
        // arrange them.
        QTest::newRow("so digitos fica como esta")
            << "52998224725" << kCpfEmBranco << "52998224725";
        // Length is not enough: this value has the 14 characters of a CPF but its separators stand
        // elsewhere.
        QTest::newRow("outro layout fica como esta")
            << "529-982-247.25" << kCpfEmBranco << "529-982-247.25";
        QTest::newRow("cnpj parcial")
            << "12.AB .   /    -  " << kCnpjEmBranco << "12.AB_.___/____-__";
    }
    void textoEdicao() {
        QFETCH(QString, gravado);
        QFETCH(QString, emBranco);
        QFETCH(QString, edicao);
        QCOMPARE(::textoEdicao(gravado, emBranco), edicao);
    }

    // A stored value shown in the real box and read back gives the same value,
    // gaps included, so browsing and saving never moves a typed digit.
    void idaEVoltaNaCaixa_data() {
        QTest::addColumn<QString>("mascara");
        QTest::addColumn<QString>("emBranco");
        QTest::addColumn<QString>("gravado");
        QTest::addColumn<QString>("lido");
        QTest::newRow("cpf completo") << kMascaraCpf << kCpfEmBranco << "529.982.247-25"
                                      << "529.982.247-25";
        QTest::newRow("cpf parcial") << kMascaraCpf << kCpfEmBranco << "529.98 .   -  "
                                     << "529.98 .   -  ";
        QTest::newRow("cpf lacuna no meio") << kMascaraCpf << kCpfEmBranco << "5 9.982.247-25"
                                            << "5 9.982.247-25";
        QTest::newRow("cpf lacuna no inicio") << kMascaraCpf << kCpfEmBranco << "   .982.247-25"
                                              << "   .982.247-25";
        // The one row that reads back differently: the mask puts the separators in, so 52998224725
        // comes back as 529.982.247-25.
        QTest::newRow("cpf so digitos") << kMascaraCpf << kCpfEmBranco << "52998224725"
                                        << "529.982.247-25";
        QTest::newRow("cpf vazio") << kMascaraCpf << kCpfEmBranco << ""
                                   << "";
        QTest::newRow("cnpj alfanumerico") << kMascaraCnpj << kCnpjEmBranco << "12.ABC.345/01DE-35"
                                           << "12.ABC.345/01DE-35";
        QTest::newRow("cnpj lacunas") << kMascaraCnpj << kCnpjEmBranco << "12. BC.345/    -35"
                                      << "12. BC.345/    -35";
    }
    void idaEVoltaNaCaixa() {
        QFETCH(QString, mascara);
        QFETCH(QString, emBranco);
        QFETCH(QString, gravado);
        QFETCH(QString, lido);
        QLineEdit caixa;
        caixa.setInputMask(mascara);
        // The box starts full of nines, so a gap that mostraMascarado failed to clear would come
        // back as a 9 instead of a space.
        caixa.setText(QStringLiteral("999999999999999999")); // something to replace
        mostraMascarado(&caixa, gravado, emBranco);
        // displayText is required here: with an input mask, text() drops the blank characters, and
        // the gaps would be lost along with the position of the digits after them.
        QCOMPARE(::formaGravada(caixa.displayText(), emBranco), lido);
    }

    // Typing into the CNPJ box: letters A-Z (upper-cased) in the first twelve
    // positions, digits only in the last two, nothing outside ASCII.
    void digitacaoCnpj_data() {
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("edicao");
        QTest::addColumn<bool>("valido");
        QTest::newRow("numerico") << "11222333000181"
                                  << "11.222.333/0001-81" << true;
        QTest::newRow("minusculas viram maiusculas") << "12abc34501de35"
                                                     << "12.ABC.345/01DE-35" << true;
        // X arrives at the thirteenth position, where only digits may go. It is dropped without
        // using up the position, so the 3 and the 5 after it still land in the last two.
        QTest::newRow("letra no digito verificador recusada") << "12ABC34501DEX35"
                                                              << "12.ABC.345/01DE-35" << true;
        QTest::newRow("simbolo recusado") << "12#ABC34501DE35"
                                          << "12.ABC.345/01DE-35" << true;
        QTest::newRow("parcial") << "12AB"
                                 << "12.AB_.___/____-__" << false;
    }
    void digitacaoCnpj() {
        QFETCH(QString, teclas);
        QFETCH(QString, edicao);
        QFETCH(bool, valido);
        QLineEdit caixa;
        caixa.setInputMask(kMascaraCnpj);
        // QLineEdit does not take ownership of a validator, so the box is passed as parent to have
        // it deleted.
        caixa.setValidator(new ValidadorCnpj(&caixa));
        caixa.setCursorPosition(0);
        QTest::keyClicks(&caixa, teclas);
        QCOMPARE(caixa.displayText(), edicao);
        // The check digits are verified on the path a saved value takes: stored form, signs
        // removed, then ValidaCNPJ. The partial entry must fail there.
        QCOMPARE(ValidaCNPJ(RemoveSinais(::formaGravada(caixa.displayText(), kCnpjEmBranco))),
                 valido);
    }

    void cnpjRecusaLetraAcentuada() {
        QLineEdit caixa;
        caixa.setInputMask(kMascaraCnpj);
        caixa.setValidator(new ValidadorCnpj(&caixa));
        caixa.setCursorPosition(0);
        QTest::keyClicks(&caixa, "12");
        // QTest cannot type non-ASCII keys: send the key event itself.
        QKeyEvent tecla(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("á"));
        QApplication::sendEvent(&caixa, &tecla);
        QTest::keyClicks(&caixa, "b");
        // B stands right after the 12, so the refused letter neither took a position nor moved the
        // cursor.
        QCOMPARE(caixa.displayText(), QStringLiteral("12.B__.___/____-__"));
    }

    void cpfAceitaSoDigitos() {
        QLineEdit caixa;
        caixa.setInputMask(kMascaraCpf);
        caixa.setCursorPosition(0);
        // The letters are refused and the typed separators move nothing, as the mask has already
        // stepped over its own. What remains is 5 2 9 9 8 2 2 4 7 2 5, eleven digits for eleven
        // positions.
        QTest::keyClicks(&caixa, "52a9.98x2247-25");
        QCOMPARE(caixa.displayText(), QStringLiteral("529.982.247-25"));
    }

    void caixaAltaEBaixa_data() {
        QTest::addColumn<bool>("maiusculas");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("texto");
        QTest::newRow("nome") << true << "joao da silva"
                              << "JOAO DA SILVA";
        QTest::newRow("e-mail") << false << "Joao@Exemplo.COM"
                                << "joao@exemplo.com";
    }
    void caixaAltaEBaixa() {
        QFETCH(bool, maiusculas);
        QFETCH(QString, teclas);
        QFETCH(QString, texto);
        QLineEdit caixa;
        caixa.setValidator(new ValidadorCaixa(maiusculas, &caixa));
        QTest::keyClicks(&caixa, teclas);
        QCOMPARE(caixa.text(), texto);
        // Typing in the middle keeps the cursor where it was.
        caixa.setCursorPosition(1);
        // The key has the opposite case to the one wanted, so it must be converted in place.
        // Rewriting the text with setText would send the cursor to the end; here it must go from 1
        // to 2, just past the new letter.
        QTest::keyClicks(&caixa, maiusculas ? "x" : "X");
        QCOMPARE(caixa.cursorPosition(), 2);
        QCOMPARE(caixa.text().mid(1, 1), maiusculas ? QStringLiteral("X") : QStringLiteral("x"));
    }
};

RAVELO_TEST_MAIN(TesteMascaras)
#include "tst_clientes_mascaras.moc"
