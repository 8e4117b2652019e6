#pragma once

// Code page 1252, the ANSI code page that the POSIX stand-ins take as the
// system's: what WideCharToMultiByte gives there, '?' for what it lacks.

namespace wrenfold::text {

char EncodeCp1252(char32_t cp);

}  // namespace wrenfold::text
