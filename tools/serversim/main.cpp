// Standalone installation-server simulator (for the demo).
int main() { return 0; }
