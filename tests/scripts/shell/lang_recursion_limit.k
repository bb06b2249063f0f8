//korvale
// Endless recursion of a script function ends in a counted error at the
// 1001st nested call, the session goes on with the next statement, and a
// recursion of 999 levels below the limit still returns its value. The
// error's location trace names every active frame, innermost first: 1000
// calls at line 16, then the script at line 19 (the expected file holds
// those 1001 lines). The abort makes the batch run end with status 1.
function down(n)
  int n
  if (n == 0)
    return 0
  end
  return {down {n - 1}} + 1
end
function forever
  forever
end
echo {down 999}
forever
echo after
