// korvale
// addjob takes what may be called as a job: a command (run with its name as
// its only word) or a registered job function. An object handler (Compartment),
// the task function Simulate (it takes a task) and an unknown name are
// refused with "%s unable to add job %s". The listing shows each job's
// registered name and priority; after the deletions the table is empty.
addjob do_list_jobs 1000000
addjob ResetErrors 5
addjob Simulate
addjob Compartment
addjob nosuch
showjobs
deletejob 0
deletejob 1
showjobs
