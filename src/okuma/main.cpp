// Stub: replaced by the viewer.
int main() { return 0; }
