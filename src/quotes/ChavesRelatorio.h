#pragma once

// Names in "Relatorio.ini", the quote description the completion writes and
// the report generator reads: one spelling for both sides of the file. The
// item lists' own names (count section, item section prefix, description key)
// are in ListasOrcamento.

namespace secaoRelatorio {
inline constexpr char Registro[] = "Registro";
inline constexpr char Destinatario[] = "Destinatario";
// Contacts: one section per telephone, "Destinatario=1", "Destinatario=2", ...
inline constexpr char PrefixoContato[] = "Destinatario=";
inline constexpr char QtdeTelefones[] = "QtdeTelefones";
inline constexpr char PdfServicos[] = "PDF_Servicos";
inline constexpr char Totalizacao[] = "Totalizacao";
inline constexpr char PdfComplemento[] = "PDF_Complemento";
} // namespace secaoRelatorio

namespace chaveRelatorio {
// [Registro]
inline constexpr char TipoVenda[] = "TipoVenda";
inline constexpr char NomeRelatorio[] = "NomeRelatorio";
inline constexpr char NumeroOrc[] = "NumeroOrc";
inline constexpr char TituloRelatorio[] = "TituloRelatorio";
// [Destinatario]: the client's name and address, named as the address fields.
inline constexpr char Nome[] = "Nome";
inline constexpr char Endereco[] = "Endereco";
inline constexpr char Numero[] = "Numero";
inline constexpr char Complemento[] = "Complemento";
inline constexpr char Bairro[] = "Bairro";
inline constexpr char Cep[] = "Cep";
inline constexpr char Cidade[] = "Cidade";
inline constexpr char UF[] = "UF";
// [QtdeTelefones] and each contact section, named as the contact fields.
inline constexpr char NumeroTelefones[] = "NumeroTelefones";
inline constexpr char DDD[] = "DDD";
inline constexpr char Fone[] = "Fone";
inline constexpr char Email[] = "Email";
// [PDF_Servicos] and [PDF_Complemento].
inline constexpr char GerarPDF[] = "GerarPDF";
inline constexpr char Caminho[] = "Caminho";
// A list's count section and its items (the description key is the list's).
inline constexpr char NumeroItens[] = "NumeroItens";
inline constexpr char NumeroLanc[] = "NumeroLanc";
inline constexpr char Quantidade[] = "Quantidade";
inline constexpr char Valor[] = "Valor";
// [Totalizacao]
inline constexpr char TotalGeral[] = "TotalGeral";
} // namespace chaveRelatorio

namespace valorRelatorio {
inline constexpr char Sim[] = "S"; // GerarPDF
inline constexpr char Nao[] = "N";
inline constexpr char TipoVenda[] = "OS";
inline constexpr char NomeRelatorio[] = "ORÇAMENTO"; // also the reader's default
inline constexpr char TituloRelatorio[] = "Orçamento";
} // namespace valorRelatorio
