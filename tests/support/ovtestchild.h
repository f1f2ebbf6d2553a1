#pragma once

namespace OvTest {

/// Whether this test program runs as the child of passesInChild().
bool isChild();

/// Runs the test function \a function of this program again in a child process, in which isChild() is true, and
/// tells whether it passed there within \a timeoutMs. A crash in the child, such as a stack overflow, fails the
/// test that asks instead of ending the program. The child's output is shown when it fails.
bool passesInChild(const char *function, int timeoutMs = 120000);

/// Keeps this process within \a mebibytes of address space, so that a reader that builds too much fails at once
/// instead of taking the machine's memory. Does nothing under the address sanitizer, which reserves far more, and
/// then returns false.
bool limitAddressSpace(int mebibytes);

} // namespace OvTest
