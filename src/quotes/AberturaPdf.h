#pragma once

// Opens the PDF of a stored quote in the desktop's own viewer (no shell in
// between), for clients without e-mail and for printing. A missing file or a
// desktop that cannot open it is told to the user; returns whether it opened.
bool abrePdfOrcamento(int numeroOrc);
