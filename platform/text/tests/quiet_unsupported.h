// Lets a test check the error result of an unsupported use instead of aborting.
#pragma once

#include "handset/diag.h"

class QuietUnsupported {
public:
    QuietUnsupported() { handset::test::SetUnsupportedAborts(false); }
    ~QuietUnsupported() { handset::test::SetUnsupportedAborts(m_aborted); }
    QuietUnsupported(const QuietUnsupported &) = delete;
    QuietUnsupported &operator=(const QuietUnsupported &) = delete;

private:
    bool m_aborted = handset::test::UnsupportedAborts();
};
