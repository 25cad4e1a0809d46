// The same TsDbg cases against the Windows C runtime's wide formatting, whose
// %s and %S differ from glibc's (the program writes %ls and %hs).
#include "../native/debugPrint_test.cpp"
