// The writer a program is built for: Kestrin and its screenshot program define QEL_SHELL_GANG,
// Dovelin and its screenshot program QEL_SHELL_SINGLE.
#pragma once

#include "shell_variant.h"

#if defined(QEL_SHELL_GANG) == defined(QEL_SHELL_SINGLE)
#error "define exactly one of QEL_SHELL_GANG and QEL_SHELL_SINGLE"
#endif

namespace qelshell {

#if defined(QEL_SHELL_GANG)
inline constexpr const ShellVariant& kCompiledVariant = kGangShell;
#else
inline constexpr const ShellVariant& kCompiledVariant = kSingleShell;
#endif

}  // namespace qelshell
