// A report plug-in for the tests whose getform ends with a C++ exception.
#include <stdexcept>

extern "C" __attribute__((visibility("default"))) void getform(const char*, const char*, const char*, const char*,
                                                               double, double, const char*, const char*,
                                                               unsigned char, unsigned char, unsigned char)
{
    throw std::runtime_error("the report plug-in failed");
}
