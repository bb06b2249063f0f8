	// korvale
echo marked_tab must not run
