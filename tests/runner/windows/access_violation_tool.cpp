// Ends the way a Windows program that touched memory it may not touch ends:
// with the exit value 0xC0000005, whose top bit is set.
int main() { return static_cast<int>(0xC0000005u); }
