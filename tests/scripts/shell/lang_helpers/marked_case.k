// Korvale
echo marked_case must not run
