// Stub: replaced by the real start with the terminal backend.
int main() { return 0; }
