// Inserting text and numbers into the standard C++ streams without storing
// into the stream object when nothing changes.
//
// GCC's library resets the field width after every insertion (width(0)),
// also when it is 0 already. For a stream that many threads write at once,
// as cases on their workers write std::cout, that store takes the cache line
// that holds the stream's width, flags and state away from every other
// writing thread, whose next insertion then waits to read it back: printing
// a line through std::cout on many threads at once costs several times its
// CPU on one. The definitions below stand in front of the library's for the
// narrow standard streams (std::cout, std::cerr, std::clog) and do the same
// insertion with reads only, while the width is 0; a width to pad to, a
// number facet of the program's own and every other stream go on to the
// library's definition, which the library calls itself anyway.

#include <dlfcn.h>

#include <cxxabi.h>
#include <ios>
#include <iostream>
#include <iterator>
#include <locale>
#include <ostream>
#include <typeinfo>

#if defined(__GLIBCXX__)

namespace runner::capture {
namespace {

template <class Function>
Function* next_definition(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

bool is_standard_stream(const std::ostream& out) {
    return &out == &std::cout || &out == &std::cerr || &out == &std::clog;
}

// A thread's own formatting state to hand the number facet, which stores into
// the width of the ios_base it formats with. It follows the stream's flags,
// precision and locale before each number; its own width stays 0.
class NumberFormat : public std::ios {
public:
    NumberFormat() : std::ios(nullptr) {}

    // The library's own facet of the stream's locale, or null when the locale
    // holds one of the program's (which may read more of the stream).
    const std::num_put<char>* follow(const std::ostream& stream) {
        if (!(_M_getloc() == stream._M_getloc())) {
            imbue(stream.getloc());
            standard_facet_ = _M_num_put != nullptr && typeid(*_M_num_put) == typeid(std::num_put<char>);
        }
        if (flags() != stream.flags()) flags(stream.flags());
        if (precision() != stream.precision()) precision(stream.precision());
        return standard_facet_ ? _M_num_put : nullptr;
    }

private:
    bool standard_facet_ = _M_num_put != nullptr && typeid(*_M_num_put) == typeid(std::num_put<char>);
};

// The thread's format, made on its first number and released at its end.
// Plain pointers, so that a number printed by a later thread-exit destructor
// finds the format gone instead of a destroyed object, and takes the
// library's way.
thread_local NumberFormat* thread_format = nullptr;
thread_local bool thread_format_released = false;

struct FormatRelease {
    ~FormatRelease() {
        delete thread_format;
        thread_format = nullptr;
        thread_format_released = true;
    }
};

NumberFormat* format_of_thread() {
    if (thread_format == nullptr && !thread_format_released) {
        static thread_local FormatRelease release;
        thread_format = new NumberFormat;
    }
    return thread_format;
}

template <class Value>
using InsertNumber = std::ostream&(std::ostream*, Value);

// What the library's insertion does, except for the store of a width that is 0.
template <class Value>
std::ostream& insert_number(std::ostream* out, Value value, InsertNumber<Value>* next) {
    if (!is_standard_stream(*out) || out->width() != 0) return next(out, value);
    NumberFormat* format = format_of_thread();
    const std::num_put<char>* facet = format != nullptr ? format->follow(*out) : nullptr;
    if (facet == nullptr) return next(out, value);
    std::ostream::sentry guard(*out);
    if (guard) {
        std::ios_base::iostate state = std::ios_base::goodbit;
        try {
            if (facet->put(std::ostreambuf_iterator<char>(*out), *format, out->fill(), value).failed())
                state |= std::ios_base::badbit;
        } catch (abi::__forced_unwind&) {
            out->_M_setstate(std::ios_base::badbit);
            throw;
        } catch (...) {
            out->_M_setstate(std::ios_base::badbit);
        }
        if (state != std::ios_base::goodbit) out->setstate(state);
    }
    return *out;
}

// Short and int go out as long; in octal and hexadecimal as their unsigned bits.
template <class Value, class Unsigned>
long as_long(const std::ostream& out, Value value) {
    const std::ios_base::fmtflags base = out.flags() & std::ios_base::basefield;
    if (base == std::ios_base::oct || base == std::ios_base::hex)
        return static_cast<long>(static_cast<Unsigned>(value));
    return static_cast<long>(value);
}

}  // namespace
}  // namespace runner::capture

using runner::capture::insert_number;
using runner::capture::InsertNumber;
using runner::capture::next_definition;

// The library's definitions, by their symbol names: std::__ostream_insert<char>,
// std::ostream::_M_insert<T> and std::ostream::operator<<(short) and (int),
// which are what an insertion into a narrow stream calls.
#define RUNNER_INSERTION(symbol) __asm__(#symbol)

std::ostream& runner_insert_text(std::ostream& out, const char* text, std::streamsize size)
    RUNNER_INSERTION(_ZSt16__ostream_insertIcSt11char_traitsIcEERSt13basic_ostreamIT_T0_ES6_PKS3_l);
std::ostream& runner_insert_long(std::ostream* out, long value) RUNNER_INSERTION(_ZNSo9_M_insertIlEERSoT_);
std::ostream& runner_insert_unsigned_long(std::ostream* out, unsigned long value)
    RUNNER_INSERTION(_ZNSo9_M_insertImEERSoT_);
std::ostream& runner_insert_long_long(std::ostream* out, long long value) RUNNER_INSERTION(_ZNSo9_M_insertIxEERSoT_);
std::ostream& runner_insert_unsigned_long_long(std::ostream* out, unsigned long long value)
    RUNNER_INSERTION(_ZNSo9_M_insertIyEERSoT_);
std::ostream& runner_insert_bool(std::ostream* out, bool value) RUNNER_INSERTION(_ZNSo9_M_insertIbEERSoT_);
std::ostream& runner_insert_double(std::ostream* out, double value) RUNNER_INSERTION(_ZNSo9_M_insertIdEERSoT_);
std::ostream& runner_insert_long_double(std::ostream* out, long double value)
    RUNNER_INSERTION(_ZNSo9_M_insertIeEERSoT_);
std::ostream& runner_insert_pointer(std::ostream* out, const void* value) RUNNER_INSERTION(_ZNSo9_M_insertIPKvEERSoT_);
std::ostream& runner_insert_short(std::ostream* out, short value) RUNNER_INSERTION(_ZNSolsEs);
std::ostream& runner_insert_int(std::ostream* out, int value) RUNNER_INSERTION(_ZNSolsEi);

std::ostream& runner_insert_text(std::ostream& out, const char* text, std::streamsize size) {
    if (!runner::capture::is_standard_stream(out) || out.width() != 0) {
        static auto* const next = next_definition<decltype(runner_insert_text)>(
            "_ZSt16__ostream_insertIcSt11char_traitsIcEERSt13basic_ostreamIT_T0_ES6_PKS3_l");
        return next(out, text, size);
    }
    std::ostream::sentry guard(out);
    if (guard) {
        try {
            if (out.rdbuf()->sputn(text, size) != size) out.setstate(std::ios_base::badbit);
        } catch (abi::__forced_unwind&) {
            out._M_setstate(std::ios_base::badbit);
            throw;
        } catch (...) {
            out._M_setstate(std::ios_base::badbit);
        }
    }
    return out;
}

#define RUNNER_NUMBER_INSERTION(function, type, symbol)                         \
    std::ostream& function(std::ostream* out, type value) {                     \
        static auto* const next = next_definition<InsertNumber<type>>(#symbol); \
        return insert_number<type>(out, value, next);                           \
    }

RUNNER_NUMBER_INSERTION(runner_insert_long, long, _ZNSo9_M_insertIlEERSoT_)
RUNNER_NUMBER_INSERTION(runner_insert_unsigned_long, unsigned long, _ZNSo9_M_insertImEERSoT_)
RUNNER_NUMBER_INSERTION(runner_insert_long_long, long long, _ZNSo9_M_insertIxEERSoT_)
RUNNER_NUMBER_INSERTION(runner_insert_unsigned_long_long, unsigned long long, _ZNSo9_M_insertIyEERSoT_)
RUNNER_NUMBER_INSERTION(runner_insert_bool, bool, _ZNSo9_M_insertIbEERSoT_)
RUNNER_NUMBER_INSERTION(runner_insert_double, double, _ZNSo9_M_insertIdEERSoT_)
RUNNER_NUMBER_INSERTION(runner_insert_long_double, long double, _ZNSo9_M_insertIeEERSoT_)
RUNNER_NUMBER_INSERTION(runner_insert_pointer, const void*, _ZNSo9_M_insertIPKvEERSoT_)

std::ostream& runner_insert_short(std::ostream* out, short value) {
    return runner_insert_long(out, runner::capture::as_long<short, unsigned short>(*out, value));
}

std::ostream& runner_insert_int(std::ostream* out, int value) {
    return runner_insert_long(out, runner::capture::as_long<int, unsigned int>(*out, value));
}

#endif
