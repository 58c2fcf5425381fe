#pragma once
// Which vector instructions the kernels may use: the best this processor has,
// unless lowered, as the tests do to run every kernel on the machine they have.
namespace murtav {

enum class Isa : int { scalar = 0, ssse3 = 1, avx2 = 2 };  // ssse3: SSSE3 and SSE4.1

Isa isa();
void limit_isa(Isa most);

}  // namespace murtav
