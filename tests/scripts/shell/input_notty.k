// Without terminal mode the line reader delivers no line, so input returns
// its default response at once, or the empty string without one.
echo {input "Name" bob}
echo [{input}]
