// cd and mkdir return 1 on success and 0 with their messages on failure (the
// word as typed). The test runs in an emptied directory: mkdir sub gives 1,
// a second mkdir sub "could not create 'sub'" and 0; cd sub gives 1 and a
// file made there shows up as sub/f from the parent. A missing directory and
// an unknown ~user are refused with "could not change to '...'" (never
// $HOME followed by the name). With HOME removed, cd ~ prints "cant find home
// directory" and gives 0.
echo {mkdir sub}
echo {mkdir sub}
echo {cd sub}
sh "touch f"
echo {cd ..}
sh "ls sub"
echo {cd /no/such/korvale/dir}
echo {cd ~korvale_no_such_user}
echo {mkdir ~korvale_no_such_user/x}
setenv HOME
echo {cd ~}
echo {mkdir ~/x}
