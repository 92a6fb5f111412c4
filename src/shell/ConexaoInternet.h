#pragma once

// Whether the machine has an Internet connection. The setting
// "Download/Conexao" forces the answer ("sim" or "nao"); otherwise the
// system's network reachability decides, or, where the system cannot tell,
// whether a network interface other than loopback is up with an address.
bool InternetConectada();
